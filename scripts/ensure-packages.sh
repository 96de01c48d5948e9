#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need,
# asking apt only for what is missing so that a prepared machine starts fast.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-image-formats-plugins qt6-qpa-plugins
  libjpeg62-turbo-dev libpoppler-qt6-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-14 libclang-common-14-dev
  adwaita-icon-theme hicolor-icon-theme shared-mime-info fonts-dejavu-core
  xvfb xauth x11-utils
  dbus at-spi2-core python3-pyatspi python3-xlib
  sshfs openssh-server openssh-client procps xclip
  desktop-file-utils appstream
  findutils coreutils tzdata
  libglib2.0-dev libglib2.0-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Extra packages a caller needs (benchmarks ask for their peers this way).
for p in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || echo "apt-get update failed; trying the install with the cached lists"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
