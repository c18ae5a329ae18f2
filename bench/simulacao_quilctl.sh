#!/bin/bash
# The simulation as the user meets it: the whole `quilctl simular` process on a program folder
# holding a full index package and a generated payroll file of E employers x V links (default
# 20 x 500 = 10,000 links, 10 % with balance complements) imported, the collection open on
# 15/05/2024 and every link marked. Prints, best of VEZES runs each: `quilctl arvore` (the tree
# every command loads first), `quilctl calcular` (the same links computed, no checks), `quilctl
# simular` (checks, calculation, employer and worker rows), `quilctl simular --json`, and the
# detail of one employer's links (`simular --empresa ... --detalhe`).
#
# Uso: bench/simulacao_quilctl.sh [EMPREGADORES=20] [VINCULOS_POR_EMPREGADOR=500] [PASTA_DOS_BINARIOS=build/bin]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
E=${1:-20}
V=${2:-500}
BIN=$(cd "${3:-$RAIZ/build/bin}" && pwd)
source "$RAIZ/bench/programa_quilctl.sh"

TRABALHO=$(mktemp -d /tmp/quil_bench_simulacao.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT
PROGRAMA="$TRABALHO/folha"

echo "Preparando: pasta do programa, pacote de índices e folha de $E x $V vínculos importada e marcada ..."
prepara_indices "$TRABALHO"
prepara_folha "$TRABALHO" folha "$E" "$V"
"$BIN/quilctl" --home "$PROGRAMA" --sim marcar --todos > /dev/null 2>&1 || true
PRIMEIRA=$("$BIN/quilctl" --home "$PROGRAMA" arvore 2>/dev/null | awk -F'\t' '$2 == "E" { print $5; exit }' || true)

mede "quilctl arvore" "$PROGRAMA" arvore
mede "quilctl calcular" "$PROGRAMA" calcular
mede "quilctl simular" "$PROGRAMA" simular
TRABALHADORES=$(awk '/^Trabalhadores/ { t = 1; next } t && NF' "$TRABALHO/saida" | wc -l)
EMPRESAS=$(awk '/^Empregadores/ { t = 1; next } /^$/ { t = 0 } t' "$TRABALHO/saida" | wc -l)
mede "quilctl simular --json" "$PROGRAMA" simular --json
mede "quilctl simular --empresa $PRIMEIRA --detalhe" "$PROGRAMA" simular --empresa $PRIMEIRA --detalhe
echo "Simulação: $EMPRESAS empregador(es), $TRABALHADORES trabalhador(es)"
