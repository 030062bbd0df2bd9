#!/usr/bin/env bash
# Installs the Debian packages that the build, the programs and the tests need.
# Quiet; installs only what is missing; runs apt-get update only when something is.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config git
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libgl-dev qt6-translations-l10n
  # storage, geometry, formats
  libsqlite3-dev sqlite3 libgeos-dev libgdal-dev gdal-bin libtiff-dev libjpeg-dev zlib1g-dev
  libmuparser-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # reports: the office suite and its SDK
  libreoffice-calc-nogui libreoffice-writer-nogui libreoffice-dev
  # pictures of filled reports for a person to look at, and printed PDFs read back as
  # pictures by the print tests (pdftoppm)
  poppler-utils
  # the icon theme of the commands' generic pictures
  breeze-icon-theme
  # fonts the renders rely on
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fontconfig
  # a display for the GUI checks, a window manager (maximised windows, close requests) and
  # the screen grab of scripts/screenshot.sh
  xvfb xauth openbox wmctrl x11-utils x11-apps imagemagick
  # typed keys and clicks in the whole-program sessions
  xdotool
  # an outside DXF reader that audits the DXF export, and the plotting library its drawing
  # add-on renders the export with
  python3-ezdxf python3-matplotlib
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
