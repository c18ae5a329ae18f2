#!/bin/bash
# The worker report over a large registry: a program folder with a full index package and a
# generated payroll of E employers x V links (default 1,000 x 100 = 100,000 links) imported.
#   1. The whole `quilctl relatorio trabalhadores --pdf` process (every link, a page per
#      employer, written to a PDF file): pages, wall time, peak memory.
#   2. The time until the print preview shows the report's first page (bench_preview_relatorio:
#      rows read and laid out, the preview made with its page count, its first page painted,
#      offscreen). The aim is at most 1 s.
# Prints each run and the best wall time. The folder is prepared once (not timed).
#
# Uso: bench/relatorio_quilctl.sh [EMPREGADORES=1000] [VINCULOS_POR_EMPREGADOR=100] [PASTA_DOS_BINARIOS=build/bin]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
E=${1:-1000}
V=${2:-100}
BIN=$(cd "${3:-$RAIZ/build/bin}" && pwd)
source "$RAIZ/bench/programa_quilctl.sh"
[ -x "$BIN/bench_preview_relatorio" ] ||
  { echo "Falta $BIN/bench_preview_relatorio (cmake --build build --target bench_preview_relatorio)." >&2; exit 2; }

TRABALHO=$(mktemp -d /tmp/quil_bench_relatorio.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT

echo "Preparando: pasta do programa, pacote de índices, folha de $E x $V vínculos importada ..."
prepara_indices "$TRABALHO"
prepara_folha "$TRABALHO" folha "$E" "$V"

mede "quilctl relatorio trabalhadores --pdf ($((E * V)) vínculos, $E empregadores)" "$TRABALHO/folha" \
  relatorio trabalhadores --pdf "$TRABALHO/trabalhadores.pdf"
echo "  $(tail -n 1 "$TRABALHO/saida"); PDF de $(($(stat -c %s "$TRABALHO/trabalhadores.pdf") / 1024 / 1024)) MB"

echo "Visualização: até a primeira página do relatório de trabalhadores (todos os empregadores)"
for ((i = 1; i <= VEZES; i++)); do
  "$BIN/bench_preview_relatorio" --home "$TRABALHO/folha" trabalhadores | sed "s/^/  execução $i: /"
done
