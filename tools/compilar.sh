#!/bin/bash
# Configures and builds into build/ (binaries in build/bin).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE="${QUIL_TIPO_COMPILACAO:-RelWithDebInfo}" >/dev/null
cmake --build build -j"$(nproc)"
