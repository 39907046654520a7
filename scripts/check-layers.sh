#!/usr/bin/env bash
# Fails when a folder of src/ includes a folder it must not: the arrows point from the screens down to the
# records, never back up, and the screens reach data only through the controller.
set -uo pipefail
cd "$(dirname "$0")/../src"

# What each folder may include besides itself.
declare -A allowed=(
  [core]=""
  [present]="core"
  [crypto]="core"
  [net]="core"
  [store]="core crypto"
  [auth]="core crypto net store"
  [google]="core net store"
  [appstore]="core crypto net store"
  [refresh]="core present crypto net store auth google appstore"
  [notify]="core present net store"
  [state]="core present crypto net store auth google appstore refresh notify"
  [ui]="core present store notify state"
  [platform]="core store notify host"
  [embed]="host platform"
  [host]=""
)

failed=0
while IFS= read -r file; do
  folder=${file%%/*}
  if [ "$folder" = "$file" ]; then continue; fi # main.cpp puts everything together
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "check-layers: $file is in a folder with no rule" >&2
    failed=1
    continue
  fi
  while IFS= read -r included; do
    target=${included%%/*}
    if [ "$target" = "$included" ]; then
      echo "check-layers: $file includes \"$included\" without its folder" >&2
      failed=1
    elif [ "$target" != "$folder" ] && [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "check-layers: $file includes \"$included\": $folder must not depend on $target" >&2
      failed=1
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort)
[ $failed -eq 0 ] && echo "check-layers: ok"
exit $failed
