#!/bin/bash
# Installs what is missing, builds and runs every test; then the same tests again in a build
# under AddressSanitizer and UndefinedBehaviorSanitizer (skipped with QUIL_SEM_SANITIZADORES=1).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/dependencias.sh
bash tools/compilar.sh
(cd build && ctest --output-on-failure -j"$(nproc)" --timeout 900)

if [ "${QUIL_SEM_SANITIZADORES:-0}" = "1" ]; then exit 0; fi
echo "== Testes sob AddressSanitizer e UndefinedBehaviorSanitizer (build-san/) =="
# -O1 -g1: the sanitizers need no more, and the build is the longest step of the run.
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DQUIL_SANITIZADORES=ON >/dev/null
cmake --build build-san -j"$(nproc)"
# Any report ends the process with an error, which fails its test. Leaks inside the database
# engine and the toolkit, which we do not build, are theirs (tools/lsan.supp).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=86:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Thread-local storage is not a root of the leak search: walking the threads' dynamic TLS makes
# the checker's tracer fault at exit when the toolkit's event library is loaded ("Tracer caught
# signal 11"), which fails a test that found nothing. Memory held only through TLS is reported
# instead, which hides no leak; the libraries' own is in tools/lsan.supp.
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0:use_tls=0"
cd build-san
ctest --output-on-failure -j"$(nproc)" --timeout 1800
