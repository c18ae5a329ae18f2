#!/bin/bash
# The closing as the user meets it: the whole `quilctl --sim fechar` process on a program folder
# holding a full index package and a generated payroll of E employers x V links (default 500 x 20
# = 10,000 links, 10 % with balance complements) imported, the collection open and every link
# marked. The closing checks each link again, computes and stores its values, writes the
# termination file, stores the guides and the protocol rows, sends the file to the local mailbox
# and closes the links. Each run starts again from a copy of the prepared folder (not timed).
# Prints each wall time, peak memory and processor time, then the best wall time.
#
# Uso: bench/fechamento_quilctl.sh [EMPREGADORES=500] [VINCULOS_POR_EMPREGADOR=20] [PASTA_DOS_BINARIOS=build/bin]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
E=${1:-500}
V=${2:-20}
BIN=$(cd "${3:-$RAIZ/build/bin}" && pwd)
source "$RAIZ/bench/programa_quilctl.sh"

TRABALHO=$(mktemp -d /tmp/quil_bench_fechamento.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT
export QUIL_TEV_CAMINHO="$TRABALHO/conectividade"
mkdir -p "$QUIL_TEV_CAMINHO"

echo "Preparando: pasta do programa, pacote de índices, folha de $E x $V vínculos importada e marcada ..."
prepara_indices "$TRABALHO"
prepara_folha "$TRABALHO" modelo "$E" "$V"
"$BIN/quilctl" --home "$TRABALHO/modelo" --sim marcar --todos > /dev/null
# The certificate of the responsible party the generated payroll carries.
"$BIN/operador_fgts" --pasta "$QUIL_TEV_CAMINHO" certificado "0199887766000105CERTBENCH1" > /dev/null

PREPARO='rm -rf "$TRABALHO/folha"; cp -a "$TRABALHO/modelo" "$TRABALHO/folha"'
mede "quilctl --sim fechar ($((E * V)) vínculos, $E empregadores)" "$TRABALHO/folha" --sim fechar
echo "Guias: $(grep -c '^guia' "$TRABALHO/saida" || true); $(tail -n 1 "$TRABALHO/saida")"
