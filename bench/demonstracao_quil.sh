#!/bin/bash
# "quil --demonstracao" as the newcomer meets it: the whole window process, from its start to
# the tree of the demonstration painted (the window measures it and closes: QUIL_MEDICAO=janela),
#   1. on an empty folder: new database, synthetic index package of the current month (every
#      table from 1967), the generated payroll (3 employers x 4 links) imported, collection open;
#   2. on the folder the first run left (opened as it is).
# R runs of each (default 3). Runs under xvfb-run when it is there, else on Qt's offscreen
# platform. Prints each run, the medians and the peak memory of the window process.
#
# Uso: bench/demonstracao_quil.sh [PASTA_DOS_BINARIOS=build/bin] [RODADAS=3]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
BIN=$(cd "${1:-$RAIZ/build/bin}" && pwd)
R=${2:-3}
[ -x "$BIN/quil" ] || { echo "Não encontrado: $BIN/quil (compile antes)." >&2; exit 2; }

TRABALHO=$(mktemp -d /tmp/quil_bench_demonstracao.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT
if command -v xvfb-run > /dev/null; then
  TELA=(xvfb-run -a -s "-screen 0 1024x768x24")
else
  export QT_QPA_PLATFORM=offscreen
  TELA=()
fi

roda() {  # prints the window's own line and "tempo_total pico_kb"
  QUIL_MEDICAO=janela "${TELA[@]}" /usr/bin/time -f "%e %M" -o "$TRABALHO/tempo" \
    "$BIN/quil" --demonstracao --home "$TRABALHO/demo" > "$TRABALHO/saida" 2> /dev/null || true
  grep '^janela' "$TRABALHO/saida" || echo "janela: sem medida"
  cat "$TRABALHO/tempo"
}
mediana() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

: > "$TRABALHO/nova"; : > "$TRABALHO/reaberta"
PICO=0
for i in $(seq 1 "$R"); do
  rm -rf "$TRABALHO/demo"
  saida=$(roda)
  read -r total kb <<< "$(echo "$saida" | tail -1)"
  echo "  pasta nova: $(echo "$saida" | head -1); processo inteiro $total s"
  echo "$total" >> "$TRABALHO/nova"; [ "$kb" -gt "$PICO" ] && PICO=$kb
done
for i in $(seq 1 "$R"); do
  saida=$(roda)
  read -r total kb <<< "$(echo "$saida" | tail -1)"
  echo "  pasta pronta: $(echo "$saida" | head -1); processo inteiro $total s"
  echo "$total" >> "$TRABALHO/reaberta"; [ "$kb" -gt "$PICO" ] && PICO=$kb
done
echo
printf "quil --demonstracao numa pasta nova (preparo + janela + saída), mediana de %d: %s s\n" "$R" "$(mediana < "$TRABALHO/nova")"
printf "quil --demonstracao na pasta já preparada, mediana de %d: %s s\n" "$R" "$(mediana < "$TRABALHO/reaberta")"
printf "pico de memória do processo quil: %d MB\n" $((PICO / 1024))
