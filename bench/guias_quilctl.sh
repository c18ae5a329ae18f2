#!/bin/bash
# Printing the guides as the user meets it: the whole `quilctl guias` process on a program
# folder holding a full index package and a generated payroll of E employers x V links (default
# 500 x 20 = 10,000 links) imported, marked and closed, so that E employer guides and E x V
# worker guides are stored. Times the listing, the employer guides to PDF (one page each) and
# the worker receipts to PDF (one page per link). Prints each wall time, peak memory and
# processor time, then the best wall time, and the size of each PDF.
#
# Uso: bench/guias_quilctl.sh [EMPREGADORES=500] [VINCULOS_POR_EMPREGADOR=20] [PASTA_DOS_BINARIOS=build/bin]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
E=${1:-500}
V=${2:-20}
BIN=$(cd "${3:-$RAIZ/build/bin}" && pwd)
source "$RAIZ/bench/programa_quilctl.sh"

TRABALHO=$(mktemp -d /tmp/quil_bench_guias.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT
export QUIL_TEV_CAMINHO="$TRABALHO/conectividade"
mkdir -p "$QUIL_TEV_CAMINHO"

echo "Preparando: pasta do programa, pacote de índices, folha de $E x $V vínculos importada, marcada e fechada ..."
prepara_indices "$TRABALHO"
prepara_folha "$TRABALHO" modelo "$E" "$V"
"$BIN/quilctl" --home "$TRABALHO/modelo" --sim marcar --todos > /dev/null
"$BIN/operador_fgts" --pasta "$QUIL_TEV_CAMINHO" certificado "0199887766000105CERTBENCH1" > /dev/null
"$BIN/quilctl" --home "$TRABALHO/modelo" --sim fechar > "$TRABALHO/fechamento.log" 2>&1 ||
  { cat "$TRABALHO/fechamento.log" >&2; exit 1; }

mede "quilctl guias (lista de $E guias)" "$TRABALHO/modelo" guias
mede "quilctl guias --pdf ($E guias de empregador)" "$TRABALHO/modelo" guias --pdf "$TRABALHO/guias.pdf"
echo "  PDF: $(du -h "$TRABALHO/guias.pdf" | cut -f1)"
mede "quilctl guias --trabalhadores --pdf ($((E * V)) comprovantes)" "$TRABALHO/modelo" guias --trabalhadores \
  --pdf "$TRABALHO/comprovantes.pdf"
echo "  PDF: $(du -h "$TRABALHO/comprovantes.pdf" | cut -f1)"
