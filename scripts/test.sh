#!/usr/bin/env bash
# Builds pelorin with its tests and runs every test with CTest.
#   PELORIN_BUILD_DIR   build tree (default: build/ in the checkout)
#   PELORIN_CMAKE_ARGS  extra configure arguments, e.g. -DPELORIN_SANITIZE=ON
# Further arguments go to ctest, e.g. scripts/test.sh -R '^cli/'
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

# The fuzz packages too: CI runs scripts/fuzz.sh after the tests.
pelorin_need_packages "${PELORIN_BUILD_PACKAGES[@]}" "${PELORIN_PEER_PACKAGES[@]}" "${PELORIN_FUZZ_PACKAGES[@]}"

build=${PELORIN_BUILD_DIR:-$PELORIN_ROOT/build}
read -ra cmake_args <<<"${PELORIN_CMAKE_ARGS:-}"
pelorin_configure "$build" "${cmake_args[@]}"
ninja -C "$build"
cd "$build"
ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
