#!/bin/bash
# The start of a command that computes, as the user meets it: the whole `quilctl calcular`
# process on a small program folder (2 employers x 6 links = 12) and on a large one (E x V,
# default 200 x 500 = 100,000 links, 10 % with balance complements), both with a full index
# package and the collection open on 15/05/2024 (see programa_quilctl.sh). The output (every
# link's four components) goes to a file, not to a terminal.
# Prints the wall time and the peak memory of each run and the best time of each folder.
#
# Uso: bench/calcular_quilctl.sh [EMPREGADORES=200] [VINCULOS_POR_EMPREGADOR=500] [PASTA_DOS_BINARIOS=build/bin]
# (VEZES=3 execuções por pasta; MESES_VENCIMENTO=688; E=0 mede só a pasta pequena)
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
E=${1:-200}
V=${2:-500}
BIN=$(cd "${3:-$RAIZ/build/bin}" && pwd)
source "$RAIZ/bench/programa_quilctl.sh"

TRABALHO=$(mktemp -d /tmp/quil_bench_calcular.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT
echo "Preparando: pacote de índices completo, pasta de 12 vínculos e de $E x $V ($BIN) ..."
prepara_indices "$TRABALHO"
prepara_folha "$TRABALHO" pequena 2 6
[ "$E" -gt 0 ] && prepara_folha "$TRABALHO" grande "$E" "$V"

echo "quilctl calcular:"
mede "calcular, 12 vínculos" "$TRABALHO/pequena" calcular
head -n 1 "$TRABALHO/saida"
if [ "$E" -gt 0 ]; then
  mede "calcular, $((E * V)) vínculos" "$TRABALHO/grande" calcular
  head -n 1 "$TRABALHO/saida"
fi
