#!/bin/bash
# The consistency pass as the user meets it: the whole `quilctl validar` process over E x V
# links (default 200 x 500 = 100,000, 10 % with balance complements) in a program folder with a
# full index package (see programa_quilctl.sh). Measured twice: as the pass finds the links
# after the import (every flag already "N", nothing to write), and, when isql-fb is at hand,
# with every flag set to "S" first, so that the pass rewrites all of them.
# Prints the wall time and the peak memory of each run and the best time of each case.
#
# Uso: bench/validar_quilctl.sh [EMPREGADORES=200] [VINCULOS_POR_EMPREGADOR=500] [PASTA_DOS_BINARIOS=build/bin]
# (VEZES=3 execuções por caso; MESES_VENCIMENTO=688)
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
E=${1:-200}
V=${2:-500}
BIN=$(cd "${3:-$RAIZ/build/bin}" && pwd)
source "$RAIZ/bench/programa_quilctl.sh"

TRABALHO=$(mktemp -d /tmp/quil_bench_validar.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT
echo "Preparando: pacote de índices completo e folha de $E x $V vínculos ($BIN) ..."
prepara_indices "$TRABALHO"
prepara_folha "$TRABALHO" folha "$E" "$V"

echo "quilctl validar, $((E * V)) vínculos:"
mede "validar (indicadores já gravados)" "$TRABALHO/folha" validar
tail -n 1 "$TRABALHO/erro"

ISQL=$(command -v isql-fb || command -v isql || true)
if [ -n "$ISQL" ]; then
  todos_s() {
    echo "UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_VALIDACAO_VINCULO = 'S'; COMMIT;" |
      "$ISQL" -q -user SYSDBA -password masterkey "$TRABALHO/folha/QUIL/BD/ZEVO.FDB" > /dev/null
  }
  PREPARO=todos_s mede "validar (todos os indicadores regravados)" "$TRABALHO/folha" validar
else
  echo "(sem isql-fb: o caso em que todos os indicadores mudam não foi medido)"
fi
