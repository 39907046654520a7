#!/usr/bin/env bash
# Builds the Windows side with MinGW into the folder given: the host Tallymere.exe, the stand-in module its
# tests run it with under Wine, and the module's Windows-only sources that need no Qt.
# Usage: build-windows.sh <build folder> <icon> <version> <build number>
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 4 ]; then
  echo "usage: $0 <build folder> <icon> <version> <build number>" >&2
  exit 2
fi
if ! command -v x86_64-w64-mingw32-g++ >/dev/null; then
  echo "build-windows: x86_64-w64-mingw32-g++ not found (scripts/deps.sh installs it)" >&2
  exit 1
fi
cmake -G Ninja -S windows -B "$1" -DCMAKE_TOOLCHAIN_FILE="$PWD/windows/toolchain-mingw-w64.cmake" \
  -DTALLYMERE_ICON="$2" -DTALLYMERE_VERSION="$3" -DTALLYMERE_BUILD_NUMBER="$4" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$1"
# Qt for MinGW is not installed here: the Windows sources that need it are built only on Windows.
echo "build-windows: not compiled here (they need Qt):" \
  $(find src -name '*Windows.cpp' | sort | while read -r f; do grep -q "$PWD/$f" "$1/compile_commands.json" || echo "$f"; done)
