#!/bin/bash
# Configures and builds into build/ (binaries in build/bin): everything, or only the targets
# given (tools/compilar.sh quil quilctl).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE="${QUIL_TIPO_COMPILACAO:-RelWithDebInfo}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake --build build -j"$(nproc)"
fi
