#!/bin/bash
# The payroll import as the user meets it: the whole `quilctl importar` process on a program
# folder holding a full index package, with a generated file of E employers x V links (default
# 200 x 500 = 100,000 links, 10 % with balance complements), against the independent write floor
# of ../shared/perf (the same rows inserted with one prepared statement per table, one
# transaction, into a new database of the same engine), run in the same session. Prints both
# times, the ratio and the peak memory of the import process.
#
# Uso: bench/importacao_quilctl.sh [EMPREGADORES=200] [VINCULOS_POR_EMPREGADOR=500] [PASTA_DOS_BINARIOS=build/bin]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
E=${1:-200}
V=${2:-500}
BIN=$(cd "${3:-$RAIZ/build/bin}" && pwd)
PERF="$RAIZ/../shared/perf"
[ -x /usr/bin/time ] || { echo "Falta /usr/bin/time (pacote time)." >&2; exit 2; }

TRABALHO=$(mktemp -d /tmp/quil_bench_importacao.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT
PROGRAMA="$TRABALHO/programa"

echo "Preparando: pasta do programa, pacote de índices e folha de $E x $V vínculos ..."
"$BIN/quilctl" --home "$PROGRAMA" iniciar > /dev/null 2>&1
"$BIN/pacote_indices" --edital 05/2024 --saida "$TRABALHO/IndicesZEVO.zip" > /dev/null
"$BIN/quilctl" --home "$PROGRAMA" indices "$TRABALHO/IndicesZEVO.zip" > /dev/null
"$BIN/gera_folha" "$TRABALHO/ZEVO.RE" --empregadores "$E" --vinculos "$V" --complementos 10 \
  --recolhimento 15/05/2024 > /dev/null
echo "Arquivo: $(wc -l < "$TRABALHO/ZEVO.RE") linhas, $(du -h "$TRABALHO/ZEVO.RE" | cut -f1)"

echo "Importando (processo quilctl inteiro) ..."
/usr/bin/time -f "%e %M" -o "$TRABALHO/tempo" "$BIN/quilctl" --home "$PROGRAMA" importar "$TRABALHO/ZEVO.RE" \
  > "$TRABALHO/saida" 2> /dev/null || { cat "$TRABALHO/saida"; exit 1; }
read -r SEG_IMPORTACAO KB_PICO < "$TRABALHO/tempo"
cat "$TRABALHO/saida"

PISO=""
if [ -f "$PERF/build.sh" ]; then
  echo "Piso de escrita independente ($PERF) ..."
  OUT="$TRABALHO/piso" sh "$PERF/build.sh" > /dev/null
  mkdir -p "$TRABALHO/piso/lock" "$TRABALHO/piso/db"
  PISO=$(FIREBIRD_LOCK="$TRABALHO/piso/lock" TMPDIR="$TRABALHO/piso/db" "$TRABALHO/piso/floor" \
    --employers "$E" --links-per-employer "$V" --complement-fraction 0.1 | awk '/^RESULT/ { for (i = 1; i <= NF; i++) if ($i ~ /^secs=/) print substr($i, 6) }')
else
  echo "(sem ../shared/perf: piso não medido)"
fi

echo
printf "quilctl importar: %.2f s, pico de memória %d MB\n" "$SEG_IMPORTACAO" $((KB_PICO / 1024))
if [ -n "$PISO" ]; then
  printf "piso (mesmas linhas, inserções preparadas, uma transação): %.2f s\n" "$PISO"
  awk -v a="$SEG_IMPORTACAO" -v b="$PISO" 'BEGIN { printf "razão importação / piso: %.2f\n", a / b }'
fi
