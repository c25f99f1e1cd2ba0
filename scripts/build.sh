#!/usr/bin/env bash
# Configures and builds the release tree in build/. VELKARO_WERROR=ON makes
# every compiler warning an error, as the test command does.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELKARO_WERROR="${VELKARO_WERROR:-OFF}" >/dev/null
cmake --build build -j"$(nproc)"
