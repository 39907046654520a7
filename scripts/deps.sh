#!/usr/bin/env bash
# Installs the Debian packages the project needs, skipping those already present; `deps.sh fuzz` adds
# clang with libFuzzer, `deps.sh lint` clang-tidy, `deps.sh windows-sdk` what scripts/windows-sdk.sh builds with.
set -euo pipefail
packages=(
  cmake ninja-build ccache g++ pkg-config
  qt6-base-dev qt6-svg-dev qcoro-qt6-dev qt6-translations-l10n
  libsimdjson-dev libicu-dev libssl-dev zlib1g-dev libsecret-1-dev libfontconfig-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev libbenchmark-dev
  dbus dbus-x11 gnome-keyring at-spi2-core tzdata gsettings-desktop-schemas
  fonts-material-design-icons-iconfont fonts-noto-color-emoji
  g++-mingw-w64-x86-64 wine64 xvfb xauth icoutils unzip
  clang-format
  dpkg-dev desktop-file-utils appstream file
)
for group in "$@"; do
  case $group in
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    lint) packages+=(clang-tidy) ;;
    windows-sdk) packages+=(dpkg-dev make perl icu-devtools qt6-base-dev-tools) ;;
    *) echo "deps: unknown group $group" >&2; exit 1 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
