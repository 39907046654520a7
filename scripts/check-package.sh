#!/usr/bin/env bash
# Builds the .deb with CPack from a finished build, validates its menu entry and metainfo, unpacks it into a
# scratch root, checks where its files are, what they may be written by and what the package depends on,
# and starts the unpacked app from its menu entry until it paints its dashboard.
# Usage: check-package.sh <build dir> <project version>
set -euo pipefail
build=$1
version=$2
id=com.quillmoor.Tallymere
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "check-package: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$scratch/out/tallymere_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$scratch/out")"
root=$scratch/root
dpkg-deb -x "$deb" "$root"

desktop=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $id.desktop"
appstreamcli validate --no-net --strict "$metainfo" >"$scratch/appstream.log" ||
  { cat "$scratch/appstream.log" >&2; fail "appstreamcli rejects $id.metainfo.xml"; }
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is $newest, not $version: add its notes"

for f in usr/lib/tallymere/Tallymere usr/lib/tallymere/data/libapp.so usr/lib/tallymere/data/assets/logo.svg \
  usr/share/icons/hicolor/scalable/apps/$id.svg; do
  [ -f "$root/$f" ] || fail "/$f is missing"
done
[ "$(readlink "$root/usr/bin/tallymere")" = ../lib/tallymere/Tallymere ] || fail "/usr/bin/tallymere is no link to the host"
for size in 16 22 24 32 48 64 128 256 512; do
  icon=usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  file "$root/$icon" | grep -q "PNG image data, $size x $size," || fail "/$icon is not a $size-pixel PNG"
done
if file "$root/usr/lib/tallymere/data/libapp.so" | grep -q "not stripped"; then fail "libapp.so is not stripped"; fi

# Only root may change what the package installs.
writable=$(dpkg-deb -c "$deb" | awk '$1 !~ /^l/ && ($1 ~ /^.....w/ || $1 ~ /^........w/ || $2 != "root/root")')
[ -z "$writable" ] || fail "files others may write: $writable"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6dbus6 libqt6svg6 libqcoro6core0 \
  libicu72 libssl3 libsecret-1-0 libsimdjson14 zlib1g libstdc++6 libc6; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done

# Started as the menu starts it, signed in with a cached snapshot and a server that refuses at once: the
# probe ends the process with status 0 once the dashboard has been painted.
data=$scratch/home/data/Tallymere/Tallymere
mkdir -p "$data" "$scratch/home/cache"
chmod -R go-rwx "$scratch/home"
printf '{"at":"2025-03-07T10:00:00Z","apps":[{"app":{"p":"com.example.notes","t":"Notes"},"st":"live"}]}' \
  >"$data/snapshot.json"
printf '{"id":"check","secret":"check"}' >"$data/client.json"
printf '{"refresh":"check"}' >"$data/token.json"
printf '{"googleToken":"http://127.0.0.1:9/token","productSite":"http://127.0.0.1:9"}' >"$data/endpoints.json"
command=$(sed -n 's/^Exec=//p' "$desktop")
status=0
PATH="$root/usr/bin:$PATH" XDG_DATA_HOME="$scratch/home/data" XDG_CACHE_HOME="$scratch/home/cache" \
  QT_QPA_PLATFORM=offscreen TALLYMERE_EXIT_AT_FIRST_FRAME=1 \
  timeout 60 $command >"$scratch/app.log" 2>&1 || status=$?
grep -q "first frame" "$scratch/app.log" && [ $status -eq 0 ] ||
  { cat "$scratch/app.log" >&2; fail "the unpacked app did not paint its dashboard (status $status)"; }
echo "check-package: ok ($(basename "$deb"), $(du -k "$deb" | cut -f1) KiB)"
