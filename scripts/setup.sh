#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need. Safe to run
# again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libmimalloc-dev libtbb-dev libglm-dev
  zlib1g-dev libsparsehash-dev
  xdg-utils
  libssl-dev libsdl2-dev nlohmann-json3-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri xvfb x11-utils xdotool imagemagick libx11-dev
  libmono-2.0-dev mono-runtime mono-mcs
  libunwind-dev libcurl4-openssl-dev libpng-dev python3
  libjpeg62-turbo-dev libstb-dev libsquish-dev libpixman-1-dev libboost-dev
  flex bison libglew-dev libglu1-mesa-dev
  clang libclang-rt-14-dev clang-format lld
  libbullet-dev libvorbis-dev libmpg123-dev libopenmpt-dev libsamplerate0-dev
  pulseaudio pulseaudio-utils
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libtheora-dev libogg-dev
  libastcenc-dev
  libbox2d-dev
  lzma-dev liblzma-dev
  librecast-dev
  libenet-dev
  wine64 wine64-tools libwine-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
