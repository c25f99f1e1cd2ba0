#!/usr/bin/env bash
# Configures and builds the release tree in build/. VELKARO_WERROR=ON makes
# every compiler warning an error, as the test command does; unset, the tree
# keeps the setting it has (off in a new tree), so that starting the program
# after the tests does not recompile every file for a flag.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=()
if [ -n "${VELKARO_WERROR:-}" ]; then werror=(-DVELKARO_WERROR="$VELKARO_WERROR"); fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${werror[@]}" >/dev/null
cmake --build build -j"$(nproc)"
