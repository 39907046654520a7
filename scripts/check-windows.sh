#!/usr/bin/env bash
# Compile-checks the Windows-only sources with MinGW, since no Windows build runs here.
set -uo pipefail
cd "$(dirname "$0")/.."
cxx="${MINGW_CXX:-x86_64-w64-mingw32-g++}"
if ! command -v "$cxx" >/dev/null; then
  echo "check-windows: $cxx not found" >&2
  exit 1
fi
mapfile -t files < <(find src -name '*Windows.cpp' | sort)
files+=(src/core/Base64.cpp)
failed=0
for f in "${files[@]}"; do
  # Qt for MinGW is not installed here, so sources that need it cannot be checked.
  if grep -Eq '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$f"; then
    echo "check-windows: skipped $f (includes Qt)"
    continue
  fi
  if "$cxx" -std=c++20 -Wall -Wextra -Wno-missing-field-initializers -fsyntax-only -Isrc "$f"; then
    echo "check-windows: ok $f"
  else
    echo "check-windows: FAILED $f" >&2
    failed=1
  fi
done
# Toasts call WinRT and shell functions that MinGW's headers declare only in part; linking the toast code
# against the import libraries the Windows build names shows that every one of them exists.
stub="$(mktemp -d)"
printf '#include "notify/Toast.h"\nint main() { toast::show(0, "t", "b", {}); return toast::registerApp(); }\n' >"$stub/main.cpp"
if "$cxx" -std=c++20 -Isrc src/notify/ToastWindows.cpp "$stub/main.cpp" -o "$stub/toast.exe" \
  -lruntimeobject -lshell32 -ladvapi32; then
  echo "check-windows: ok toast imports"
else
  echo "check-windows: FAILED toast imports" >&2
  failed=1
fi
rm -rf "$stub"
exit $failed
