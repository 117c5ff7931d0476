#!/usr/bin/env bash
# Installs what is missing, builds with all cores and runs the tests (output shown on failure).
#   ./test.sh             every test: the fast, window and slow tiers (what CI runs)
#   ./test.sh --fast      the fast tier only, for the edit loop
#   ./test.sh --sanitize  every test under AddressSanitizer and UndefinedBehaviorSanitizer
# The tiers are ctest labels (docs/conventions.md): `ctest -L window` in build/ runs one of them.
set -euo pipefail
cd "$(dirname "$0")"
build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DNC_SANITIZE=OFF -DNC_WERROR=ON)
labels=()
for arg in "$@"; do
  case "$arg" in
    --sanitize) build=build-sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DNC_SANITIZE=ON -DNC_WERROR=ON) ;;
    --fast) labels=(-L '^fast$') ;;
    *) echo "test.sh: unknown option '$arg' (use --fast or --sanitize)" >&2; exit 2 ;;
  esac
done
tools/install-deps
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "${labels[@]}"
