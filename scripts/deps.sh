#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Wrenfold need.
# Does nothing when everything is present; safe to run any number of times.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    libsdl2-dev libfreetype-dev libfontconfig-dev libicu-dev libpng-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core
    xvfb xauth xdotool x11-xserver-utils
)
if [[ " ${WF_DEPS_EXTRA:-} " == *" fuzz "* ]]; then
    packages+=(clang libclang-rt-14-dev)
fi
# CI checks that every C++ file follows .clang-format.
if [[ " ${WF_DEPS_EXTRA:-} " == *" format "* ]]; then
    packages+=(clang-format)
fi
# `make test` validates the desktop entry; `make deb` reads the libraries the binary links.
if [[ " ${WF_DEPS_EXTRA:-} " == *" test "* ]]; then
    packages+=(desktop-file-utils)
fi
if [[ " ${WF_DEPS_EXTRA:-} " == *" package "* ]]; then
    packages+=(dpkg-dev file)
fi
# `make bench-compare` runs vim beside the editor and reads peak memory from GNU time; the
# start-up comparison starts gvim and SciTE in Xvfb (as programs, from outside).
if [[ " ${WF_DEPS_EXTRA:-} " == *" bench "* ]]; then
    packages+=(vim time python3 vim-gtk3 scite)
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "deps: installing ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    run=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    run=(sudo -n)
else
    echo "deps: missing packages: ${missing[*]}" >&2
    echo "deps: run as root or with passwordless sudo, or install them by hand:" >&2
    echo "      apt-get install ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -qq
"${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
