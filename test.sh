#!/usr/bin/env bash
# Installs what is missing, builds with all cores and runs every test (output shown on failure).
#   ./test.sh             the normal build
#   ./test.sh --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")"
build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DNC_SANITIZE=OFF -DNC_WERROR=ON)
for arg in "$@"; do
  case "$arg" in
    --sanitize) build=build-sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DNC_SANITIZE=ON -DNC_WERROR=ON) ;;
    *) echo "test.sh: unknown option '$arg' (use --sanitize)" >&2; exit 2 ;;
  esac
done
tools/install-deps
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
