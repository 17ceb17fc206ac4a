#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need,
# but only those that are missing, and builds the tree in build/.
# Sourced by run.sh and test.sh.

QVX_PACKAGES=(
  cmake g++ make pkg-config
  qtbase5-dev qtmultimedia5-dev qttools5-dev qttools5-dev-tools libqt5opengl5-dev
  libqt5multimedia5-plugins
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev libavfilter-dev
  libqrencode-dev libx11-dev libxfixes-dev libxtst-dev
  ffmpeg xvfb xauth libgl1-mesa-dri zbar-tools pci.ids openssl adb
  libudev-dev fonts-wqy-microhei
  openbox xdotool xcompmgr imagemagick x11-utils dbus-x11 at-spi2-core python3-pyatspi
  valgrind clang libclang-rt-14-dev
)

qvx_install_missing() {
    local missing=()
    local p
    for p in "${QVX_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; return 1; }
        sudo="sudo"
    fi
    $sudo apt-get update -qq || return 1
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}

qvx_build() {
    local top="$1"; shift
    cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" || return 1
    cmake --build "$top/build" -j "$(nproc)" || return 1
}

# The fuzzing configuration in build-fuzz/: clang with libFuzzer and the
# sanitizers, the harnesses and their seeds only.
qvx_build_fuzz() {
    local top="$1"; shift
    cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQVX_FUZZ=ON "$@" || return 1
    cmake --build "$top/build-fuzz" -j "$(nproc)" --target qvx_fuzzers || return 1
}
