#!/usr/bin/env bash
# Makes, once, the mingw-w64 SDK that the Windows module is built against, in a cache folder outside the build
# tree: Qt 6.4.2 (Core, Gui, Widgets, Network with Schannel, Svg, Test) with QCoro 0.8.0, and simdjson,
# OpenSSL's libcrypto and ICU cross-built from Debian's source packages. A prebuilt Qt archive in
# ../shared/winsdk/ is unpacked instead of building Qt when its README names the same sources and configure
# line as this script. Each part is made once; a re-run makes only what is missing.
# Usage: windows-sdk.sh            make what is missing
#        windows-sdk.sh --dir      print the SDK's folder
#        windows-sdk.sh --status   say whether the SDK is there and what the tests do without it
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

qt_version=6.4.2
qt_source_version=6.4.2+dfsg-10
qcoro_version=0.8.0
simdjson_version=3.0.1
icu_version=72.1
version=qt$qt_version-qcoro$qcoro_version-simdjson$simdjson_version-icu$icu_version-openssl3.0
sdk=${TALLYMERE_WINDOWS_SDK:-${XDG_CACHE_HOME:-$HOME/.cache}/tallymere/windows-sdk-$version}
case ${1:-} in
  --dir) echo "$sdk"; exit 0 ;;
  --status)
    if [ -f "$sdk/.ready" ]; then
      echo "windows-sdk: ready in $sdk: the real Windows module is built and run under Wine (windows_app)"
    else
      echo "windows-sdk: SKIPPED the real Windows module's build and tests (windows_app): no SDK in $sdk;" \
        "scripts/windows-sdk.sh makes it once (a few minutes with the prebuilt Qt, 1-2 hours without)"
    fi
    exit 0 ;;
esac
scripts/deps.sh windows-sdk
prebuilt_dir=$root/../shared/winsdk
prebuilt=$prebuilt_dir/windows-sdk-qt$qt_version-qcoro$qcoro_version-mingw-w64.tar.xz
jobs=${JOBS:-2}
host_cmake=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
# qtbase as this script configures it: no OpenGL, SQL, D-Bus, OpenSSL or ICU; TLS through Schannel.
qt_configure=(-DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_openssl=OFF -DINPUT_openssl=no -DFEATURE_schannel=ON
  -DFEATURE_system_zlib=OFF -DFEATURE_icu=OFF -DFEATURE_tabletevent=OFF -DFEATURE_testlib=ON)
qcoro_configure=(-DUSE_QT_VERSION=6 -DBUILD_TESTING=OFF -DQCORO_BUILD_EXAMPLES=OFF -DQCORO_WITH_QTDBUS=OFF
  -DQCORO_WITH_QML=OFF -DQCORO_WITH_QTQUICK=OFF -DQCORO_WITH_QTWEBSOCKETS=OFF)

say() { echo "windows-sdk: $*"; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Runs one part unless its stamp is there, and says how long it took.
part() {
  local name=$1
  shift
  if [ -f "$sdk/.done-$name" ]; then
    say "$name: already made"
    return
  fi
  say "$name: making"
  local start=$SECONDS
  "$@"
  touch "$sdk/.done-$name"
  say "$name: done in $((SECONDS - start)) s"
}

# deb-src entries for the archives apt already uses, so that apt-get source finds the same versions.
enable_sources() {
  local list=/etc/apt/sources.list.d/tallymere-deb-src.sources
  [ -f "$list" ] && return
  # To stderr: this runs inside $(debian_source ...), whose output is the folder alone.
  say "enabling deb-src entries ($list)" >&2
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$list" >/dev/null
  as_root apt-get update -qq >&2
}

# Downloads and unpacks a Debian source package into the work folder; prints the unpacked folder. When the
# newest version's files are gone from the archive, the older versions it lists are tried in turn.
debian_source() {
  local package=$1 want=${2:-} dir
  mkdir -p "$work/$package"
  if ! ls -d "$work/$package"/*/debian >/dev/null 2>&1; then
    enable_sources
    local versions=$want
    [ -n "$versions" ] || versions=$(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV)
    for v in $versions; do
      (cd "$work/$package" && apt-get source -qq "$package=$v" >&2) && break
      rm -rf "${work:?}/$package"/*
    done
  fi
  dir=$(ls -d "$work/$package"/*/debian 2>/dev/null | head -1)
  [ -n "$dir" ] || { say "could not fetch the source of $package" >&2; exit 1; }
  dirname "$dir"
}

# The README's configure options of qtbase, one a line, sorted.
readme_options() {
  sed -n '/^- qtbase configure:/,/^ninja/p' "$prebuilt_dir/README.md" | tr ' \\' '\n\n' | grep '^-D' |
    grep -v -e '^-DCMAKE_TOOLCHAIN_FILE=' -e '^-DCMAKE_INSTALL_PREFIX=' | sort
}

prebuilt_matches() {
  [ -f "$prebuilt" ] && [ -f "$prebuilt_dir/README.md" ] || { say "no prebuilt Qt in $prebuilt_dir"; return 1; }
  local readme=$prebuilt_dir/README.md
  grep -q "qt6-base\` $qt_source_version" "$readme" && grep -q "qtsvg.* v$qt_version" "$readme" &&
    grep -q "QCoro.* v$qcoro_version" "$readme" ||
    { say "the prebuilt Qt names other source versions"; return 1; }
  local ours
  ours=$(printf '%s\n' "${host_cmake[@]}" "${qt_configure[@]}" | sort)
  if [ "$(readme_options)" != "$ours" ]; then
    say "the prebuilt Qt was configured otherwise:"
    diff <(echo "$ours") <(readme_options) | sed 's/^/  /' || true
    return 1
  fi
}

unpack_qt() {
  tar -C "$work" -xJf "$prebuilt"
  cp -a "$work/windows-sdk/." "$sdk/"
  rm -rf "$work/windows-sdk"
}

toolchain_file() {
  cat >"$sdk/mingw-w64-toolchain.cmake" <<'EOF'
# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix thread model), finding libraries in the
# mingw-w64 sysroot and in this SDK, which sits beside this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${CMAKE_CURRENT_LIST_DIR}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

build_qtbase() {
  local src
  src=$(debian_source qt6-base "$qt_source_version")
  toolchain_file
  cmake -G Ninja -S "$src" -B "$work/build-qtbase" -DCMAKE_TOOLCHAIN_FILE="$sdk/mingw-w64-toolchain.cmake" \
    "${host_cmake[@]}" -DCMAKE_INSTALL_PREFIX="$sdk" "${qt_configure[@]}"
  ninja -C "$work/build-qtbase" -j "$jobs" install
}

# qtsvg and QCoro build against the Qt just installed, with its qt-cmake.
build_with_qt() {
  local package=$1 src
  shift
  src=$(debian_source "$package")
  "$sdk/bin/qt-cmake" -G Ninja -S "$src" -B "$work/build-$package" "${host_cmake[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sdk" "$@"
  ninja -C "$work/build-$package" -j "$jobs" install
}

build_qt() {
  build_qtbase
  build_with_qt qt6-svg
  build_with_qt qcoro "${qcoro_configure[@]}"
}

# simdjson's single-file amalgamation, compiled into a static library.
build_simdjson() {
  local src
  src=$(debian_source simdjson "")
  mkdir -p "$sdk/simdjson/include" "$sdk/simdjson/lib"
  cp "$src/singleheader/simdjson.h" "$sdk/simdjson/include/"
  x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -DNDEBUG -c "$src/singleheader/simdjson.cpp" \
    -I "$src/singleheader" -o "$work/simdjson.o"
  rm -f "$sdk/simdjson/lib/libsimdjson.a"
  x86_64-w64-mingw32-ar rcs "$sdk/simdjson/lib/libsimdjson.a" "$work/simdjson.o"
}

# libcrypto alone, static, with the algorithms the module uses and the ones OpenSSL needs internally.
build_openssl() {
  local src
  src=$(debian_source openssl "")
  (cd "$src" && ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$sdk/openssl" \
    --libdir=lib no-shared no-module no-tests no-engine no-legacy no-deprecated no-ui-console \
    no-autoload-config no-comp no-dso no-ssl no-tls no-dtls no-srp no-ocsp no-cms no-ts no-ct no-des \
    no-rc2 no-rc4 no-idea no-seed no-bf no-cast no-camellia no-aria no-sm2 no-sm3 no-sm4 no-md4 no-mdc2 \
    no-whirlpool no-rmd160 no-blake2 no-siphash no-chacha no-poly1305 no-scrypt no-dsa no-dh no-ocb \
    no-cmac no-gost no-ec2m no-async no-sock CC=gcc-posix CXX=g++-posix >/dev/null)
  make -C "$src" -j "$jobs" -s build_generated
  make -C "$src" -j "$jobs" -s libcrypto.a
  mkdir -p "$sdk/openssl/lib"
  cp -r "$src/include" "$sdk/openssl/"
  cp "$src/libcrypto.a" "$sdk/openssl/lib/"
}

# ICU's common and i18n libraries, static, with its data cut down to the locales the app speaks (root,
# English, Turkish) and the parts it formats with, linked in as an object file.
build_icu() {
  local src cross=$work/icu-host
  src=$(debian_source icu "")
  # A cross build asks for a host build's tool settings; only the libraries are made, so none run.
  mkdir -p "$cross/config" "$work/build-icu/lib"
  echo "CROSS_ICU_VERSION=$icu_version" >"$cross/config/icucross.mk"
  : >"$cross/config/icucross.inc"
  [ -f "$work/build-icu/Makefile" ] || (cd "$work/build-icu" && CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
    CPPFLAGS="-DU_STATIC_IMPLEMENTATION" CXXFLAGS="-O2 -std=c++17" CFLAGS="-O2" \
    "$src/source/configure" --host=x86_64-w64-mingw32 --with-cross-build="$cross" --prefix="$sdk/icu" \
    --enable-static --disable-shared --disable-tools --disable-extras --disable-tests --disable-samples \
    --disable-icuio --disable-layoutex --with-data-packaging=static >/dev/null)
  make -C "$work/build-icu/common" -j "$jobs" -s
  make -C "$work/build-icu/i18n" -j "$jobs" -s
  mkdir -p "$sdk/icu/lib" "$sdk/icu/include/unicode"
  cp "$work"/build-icu/lib/*.a "$sdk/icu/lib/"
  cp "$src"/source/common/unicode/*.h "$src"/source/i18n/unicode/*.h "$sdk/icu/include/unicode/"
  cut_icu_data "$src/source/data/in/icudt${icu_version%%.*}l.dat"
}

# The data items left out: those of the locales the app does not speak (it speaks English and Turkish, over
# root), and whole kinds it does not use: collation, break rules, transliteration, spelled-out numbers,
# code page converters, string preparation, character names and IDNA. Language and country names stay, for
# the review filters.
icu_data_removed() {
  grep -E '^(coll|brkitr|translit|rbnf)/|\.(cnv|spp|cfu)$|^(unames\.icu|uts46\.nrm)$' "$1" || true
  grep -E '^((curr|unit|zone|lang|region)/)?[a-z]{2,3}(_[A-Za-z0-9]+)*\.res$' "$1" |
    grep -v -E '(^|/)(en|en_US|tr|tr_TR|res_index)\.res$' || true
}

cut_icu_data() {
  local dat=$1 name
  name=$(basename "$dat" .dat)
  icupkg -l "$dat" >"$work/icu-items.txt"
  icu_data_removed "$work/icu-items.txt" >"$work/icu-removed.txt"
  icupkg -r "$work/icu-removed.txt" "$dat" "$work/$name.dat"
  (cd "$work" && genccode -a gcc-mingw64 -e "${name%l}" "$name.dat")
  x86_64-w64-mingw32-gcc-posix -c "$work/${name}_dat.S" -o "$work/icudata.o"
  rm -f "$sdk/icu/lib/libicudata.a"
  x86_64-w64-mingw32-ar rcs "$sdk/icu/lib/libicudata.a" "$work/icudata.o"
  say "icu: data cut from $(stat -c %s "$dat") to $(stat -c %s "$work/$name.dat") bytes"
}

mkdir -p "$sdk"
work=$sdk/.work
mkdir -p "$work"
say "SDK $version in $sdk"
total=$SECONDS
if [ -f "$sdk/.done-qt" ] || ! prebuilt_matches; then
  part qt build_qt
else
  say "the prebuilt Qt ($prebuilt) was made as this script makes it: unpacking it"
  part qt unpack_qt
fi
part simdjson build_simdjson
part openssl build_openssl
part icu build_icu
rm -rf "$work"
touch "$sdk/.ready"
say "ready in $((SECONDS - total)) s: $(du -sh "$sdk" | cut -f1) in $sdk"
