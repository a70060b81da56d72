#!/usr/bin/env bash
# Sourced by the other scripts: pelorin_need_packages PKG... makes sure the Debian packages are
# installed. As root on Debian it installs what is missing with apt-get; otherwise it names the
# missing packages and stops, since installing them needs someone who may.

# shellcheck disable=SC2034 # read by the scripts that source this file
# lld: pelorin's link lays out its hot code and data together (scripts/link_order.txt).
PELORIN_BUILD_PACKAGES=(cmake ninja-build g++ lld flex bison libboost-dev libgtest-dev nlohmann-json3-dev libcli11-dev)
# groff-base: the tests format the man pages; chromium and tmux: they look at pelorin-batch's HTML
# report and progress bar as a person would.
# shellcheck disable=SC2034
PELORIN_PEER_PACKAGES=(cvc4 cvc5 z3 groff-base chromium tmux)
# The fuzz targets, which CI builds and runs too: clang with libFuzzer and the sanitizer runtimes.
# shellcheck disable=SC2034
PELORIN_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

pelorin_missing_packages() {
    local pkg
    for pkg in "$@"; do
        # "install ok installed" is the only state in which the package's files are all there.
        if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
            printf '%s\n' "$pkg"
        fi
    done
}

pelorin_need_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "This is not a Debian system; please install the equivalents of: $*" >&2
        echo "then run the build by hand: cmake -S . -B build -G Ninja && ninja -C build" >&2
        return 1
    fi
    local missing
    missing=$(pelorin_missing_packages "$@" | tr '\n' ' ')
    missing=${missing% }
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null 2>&1; then
        echo "Missing packages: $missing" >&2
        echo "Install them with: sudo apt-get install $missing" >&2
        return 1
    fi
    echo "Installing missing packages: $missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    # shellcheck disable=SC2086 # one word per package
    if ! apt-get update -qq || ! apt-get install -y -qq --no-install-recommends $missing >/dev/null; then
        echo "apt-get could not install: $missing" >&2
        return 1
    fi
    missing=$(pelorin_missing_packages "$@" | tr '\n' ' ')
    if [ -n "${missing// /}" ]; then
        echo "Still missing after apt-get: $missing" >&2
        return 1
    fi
}

# pelorin_configure BUILD_DIR [CMAKE_ARGS...]: configure once, keep the tree afterwards.
pelorin_configure() {
    local dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ] || [ $# -gt 0 ]; then
        cmake -S "$PELORIN_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    fi
}

PELORIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
