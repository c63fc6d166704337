#!/usr/bin/env bash
# Installs every Debian package that building, testing and the tools need.
# Idempotent and quiet: packages already present are not touched, so a second
# run costs a dpkg query and nothing else.
set -euo pipefail

packages=(
  # toolchain
  cmake make g++ pkg-config ccache clang-14 libclang-rt-14-dev clang-format
  # the framework and the libraries its Linux build links
  juce-modules-source libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libxext-dev libxrender-dev libxcomposite-dev
  libasound2-dev libpng-dev libjpeg-dev zlib1g-dev libflac-dev libogg-dev libvorbis-dev
  # the Linux audio stack most music machines have (ALSA's plugins, among them
  # its JACK device, and the JACK client library): the tests must pass with them
  libasound2-plugins libjack-jackd2-0
  # the Standalone: JACK (its client API for the transport), libsoxr for the looped
  # file's resampling; libsamplerate is the resampler benchmark's baseline
  libjack-jackd2-dev libsoxr-dev libsamplerate0-dev
  # the typeface embedded in the window
  fonts-inter
  # tests and benchmarks (lame encodes the MP3 input of the render tool's tests)
  libgtest-dev libgmock-dev libbenchmark-dev valgrind lame
  # real-window tests and screenshots
  xvfb xauth x11-utils xdotool imagemagick
  # a JACK server (its dummy driver) and its tools for the Standalone's JACK tests
  jackd2
  # LV2 hosting tools used by the format tests (jalv: the plug-in on a JACK server)
  lv2-dev lilv-utils liblilv-dev jalv
  # the Debian package: its dependencies (dpkg-shlibdeps), its checks
  dpkg-dev lintian desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/pulsane-setup.log 2>&1; then
  # A fresh machine may not have package lists yet.
  "${sudo_cmd[@]}" apt-get update -qq >>/tmp/pulsane-setup.log 2>&1
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >>/tmp/pulsane-setup.log 2>&1 \
    || { tail -n 30 /tmp/pulsane-setup.log; exit 1; }
fi
