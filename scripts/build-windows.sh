#!/usr/bin/env bash
# Builds the Windows side with MinGW. Into the folder given: the host Tallymere.exe, the stand-in module its
# tests run it with under Wine, and the module's Windows-only sources that need no Qt. When the Windows SDK
# (scripts/windows-sdk.sh) is there, also the deliverable into <folder>-app: the real module against the SDK,
# the folder that runs as it is (<folder>-app/Tallymere) and its zip (<folder>-app/Tallymere-<version>-win64.zip).
# Usage: build-windows.sh <build folder> <icon> <version> <build number>
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 4 ]; then
  echo "usage: $0 <build folder> <icon> <version> <build number>" >&2
  exit 2
fi
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "build-windows: x86_64-w64-mingw32-g++-posix not found (scripts/deps.sh installs it)" >&2
  exit 1
fi
project=(-DTALLYMERE_ICON="$2" -DTALLYMERE_VERSION="$3" -DTALLYMERE_BUILD_NUMBER="$4" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
cmake -G Ninja -S windows -B "$1" -DCMAKE_TOOLCHAIN_FILE="$PWD/windows/toolchain-mingw-w64.cmake" "${project[@]}" >/dev/null
cmake --build "$1"

sdk=$(scripts/windows-sdk.sh --dir)
if [ ! -f "$sdk/.ready" ]; then
  # A deliverable left from a build with the SDK would be tested and taken for this source's.
  rm -rf "$1-app/Tallymere" "$1-app"/Tallymere-*-win64.zip
  echo "build-windows: the real module is not built: no Windows SDK in $sdk (scripts/windows-sdk.sh makes it)"
  exit 0
fi
app=$1-app
start=$SECONDS
cmake -G Ninja -S windows -B "$app" -DCMAKE_TOOLCHAIN_FILE="$sdk/mingw-w64-toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DTALLYMERE_WINDOWS_SDK="$sdk" \
  -DCMAKE_BUILD_TYPE=Release "${project[@]}" >/dev/null
cmake --build "$app"
rm -rf "$app/Tallymere"
cmake --install "$app" --strip --prefix "$app/Tallymere" >/dev/null
(cd "$app" && cpack -B package >/dev/null && mv package/Tallymere-"$3"-win64.zip .)
echo "build-windows: the deliverable in $app/Tallymere and $app/Tallymere-$3-win64.zip" \
  "($(du -sh "$app/Tallymere" | cut -f1) unpacked, $(du -h "$app/Tallymere-$3-win64.zip" | cut -f1) zipped)" \
  "in $((SECONDS - start)) s"
