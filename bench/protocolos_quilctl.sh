#!/bin/bash
# Protocols as the user meets them: a program folder holding a full index package records one
# sent termination file of E employers x V workers under the placeholder protocol and renames
# it (bench_protocolo_envio, stage by stage), plus P - 1 other protocols; then the whole
# `quilctl protocolos` process lists them all. Prints the stage times, the listing's time and
# its peak memory.
#
# Uso: bench/protocolos_quilctl.sh [EMPREGADORES=200] [TRABALHADORES_POR_EMPREGADOR=500] [PROTOCOLOS=1000] [PASTA_DOS_BINARIOS=build/bin]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
E=${1:-200}
V=${2:-500}
P=${3:-1000}
BIN=$(cd "${4:-$RAIZ/build/bin}" && pwd)
[ -x /usr/bin/time ] || { echo "Falta /usr/bin/time (pacote time)." >&2; exit 2; }

TRABALHO=$(mktemp -d /tmp/quil_bench_protocolos.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT
PROGRAMA="$TRABALHO/programa"

echo "Preparando: pasta do programa com o pacote de índices ..."
"$BIN/quilctl" --home "$PROGRAMA" iniciar > /dev/null 2>&1
"$BIN/pacote_indices" --edital 05/2024 --saida "$TRABALHO/IndicesZEVO.zip" > /dev/null
"$BIN/quilctl" --home "$PROGRAMA" indices "$TRABALHO/IndicesZEVO.zip" > /dev/null

echo "Gravando o envio de $E x $V trabalhadores e mais $((P - 1)) protocolos ..."
"$BIN/bench_protocolo_envio" "$PROGRAMA" "$E" "$V" "$P"

echo "Listando (processo quilctl inteiro) ..."
/usr/bin/time -f "%e %M" -o "$TRABALHO/tempo" "$BIN/quilctl" --home "$PROGRAMA" protocolos \
  > "$TRABALHO/saida" 2> /dev/null || { cat "$TRABALHO/saida"; exit 1; }
read -r SEG KB_PICO < "$TRABALHO/tempo"
echo
printf "quilctl protocolos: %d linhas em %.2f s, pico de memória %d MB\n" "$(($(wc -l < "$TRABALHO/saida") - 1))" \
  "$SEG" $((KB_PICO / 1024))
