#!/bin/bash
# The main window as the user meets it, on a program folder holding a full index package and a
# payroll of E employers x V links (default 200 x 500 = 100,000 links, 10 % with balance
# complements) imported with `quilctl importar`:
#   1. the whole `quil` process until the tree with its employers is first painted (the window
#      measures it and closes: QUIL_MEDICAO=janela), R runs;
#   2. "Localizar" of the workers whose name contains TEXTO (default "A": nearly every link
#      matches): from the click on the search button to the first paint of result rows
#      (QUIL_MEDICAO=localizar:TEXTO), R runs;
#   3. the collection opened again from the window on DATA (default 16/05/2024): the Movimento
#      tab with the collection frame, then from the click on "Salvar" to the question that
#      follows and to the window usable again (QUIL_MEDICAO=abertura:DATA), R runs.
# Runs under xvfb-run when it is there, else on Qt's offscreen platform. Prints each run, the
# median, and the peak memory of the window process.
#
# Uso: bench/janela_localizar.sh [EMPREGADORES=200] [VINCULOS_POR_EMPREGADOR=500] [PASTA_DOS_BINARIOS=build/bin]
#                                [RODADAS=3] [TEXTO=A] [DATA=16/05/2024]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
E=${1:-200}
V=${2:-500}
BIN=$(cd "${3:-$RAIZ/build/bin}" && pwd)
R=${4:-3}
NOME=${5:-A}
DATA=${6:-16/05/2024}
for programa in quil quilctl gera_folha pacote_indices; do
  [ -x "$BIN/$programa" ] || { echo "Não encontrado: $BIN/$programa (compile antes)." >&2; exit 2; }
done
source "$RAIZ/bench/programa_quilctl.sh"

TRABALHO=$(mktemp -d /tmp/quil_bench_janela.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT
PROGRAMA="$TRABALHO/folha"

echo "Preparando: pasta do programa, pacote de índices e folha de $E x $V vínculos ..."
prepara_indices "$TRABALHO"
prepara_folha "$TRABALHO" folha "$E" "$V"
echo "Vínculos na árvore: $("$BIN/quilctl" --home "$PROGRAMA" arvore 2> /dev/null | awk -F'\t' '$2 == "F"' | wc -l); texto procurado: $NOME"

if command -v xvfb-run > /dev/null; then
  TELA=(xvfb-run -a -s "-screen 0 1024x768x24")
else
  export QT_QPA_PLATFORM=offscreen
  TELA=()
fi

roda() {  # $1: medição; prints the window's own line and "tempo_total pico_kb"
  QUIL_MEDICAO="$1" "${TELA[@]}" /usr/bin/time -f "%e %M" -o "$TRABALHO/tempo" \
    "$BIN/quil" --home "$PROGRAMA" > "$TRABALHO/saida" 2> /dev/null || true
  cat "$TRABALHO/saida"
  cat "$TRABALHO/tempo"
}

mediana() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

: > "$TRABALHO/janela"; : > "$TRABALHO/localizar"; : > "$TRABALHO/total"; : > "$TRABALHO/aba"; : > "$TRABALHO/salvar"
PICO=0
for i in $(seq 1 "$R"); do
  saida=$(roda janela)
  echo "  $(echo "$saida" | head -1)"
  echo "$saida" | awk '/^janela:/ { for (i = 1; i <= NF; i++) if ($i == "em") print $(i + 1) }' >> "$TRABALHO/janela"
  read -r total kb <<< "$(echo "$saida" | tail -1)"
  echo "$total" >> "$TRABALHO/total"; [ "$kb" -gt "$PICO" ] && PICO=$kb
done
for i in $(seq 1 "$R"); do
  saida=$(roda "localizar:$NOME")
  echo "  $(echo "$saida" | grep '^localizar' || echo 'localizar: sem medida')"
  echo "$saida" | awk '/^localizar/ { for (i = 1; i <= NF; i++) if ($i == "em") print $(i + 1) }' >> "$TRABALHO/localizar"
  read -r total kb <<< "$(echo "$saida" | tail -1)"; [ "$kb" -gt "$PICO" ] && PICO=$kb
done
for i in $(seq 1 "$R"); do
  saida=$(roda "abertura:$DATA")
  linha=$(echo "$saida" | grep '^abertura' || echo 'abertura: sem medida')
  echo "  $linha"
  echo "$linha" | awk '{ for (i = 1; i <= NF; i++) if ($i == "quadro") print $(i + 2) }' >> "$TRABALHO/aba"
  echo "$linha" | awk '{ for (i = 1; i <= NF; i++) if ($i == "volta") print $(i + 2) }' >> "$TRABALHO/salvar"
  read -r total kb <<< "$(echo "$saida" | tail -1)"; [ "$kb" -gt "$PICO" ] && PICO=$kb
done

echo
printf "janela na tela (início do processo → árvore pintada), mediana de %d: %s s\n" "$R" "$(mediana < "$TRABALHO/janela")"
printf "processo quil inteiro até sair, mediana: %s s\n" "$(mediana < "$TRABALHO/total")"
printf "localizar \"%s\" (clique → primeiras linhas pintadas), mediana de %d: %s s\n" "$NOME" "$R" "$(mediana < "$TRABALHO/localizar")"
printf "aba Movimento com o quadro de abertura, mediana de %d: %s s\n" "$R" "$(mediana < "$TRABALHO/aba")"
printf "abertura em %s (clique em Salvar → janela de volta), mediana de %d: %s s\n" "$DATA" "$R" "$(mediana < "$TRABALHO/salvar")"
printf "pico de memória do processo quil: %d MB\n" $((PICO / 1024))
