# Shared by the quilctl benchmarks (sourced): program folders with a full index package and a
# generated payroll, and the timing of a whole quilctl process.
#
# A full package carries the edital 05/2024 with guide indices for every due date since
# 01/1967 (MESES_VENCIMENTO=688 months before the edital), as a real one does; the payroll is
# E employers x V links with 10 % balance complements, imported with quilctl importar; the
# collection is opened on 15/05/2024.

[ -x /usr/bin/time ] || { echo "Falta /usr/bin/time (pacote time)." >&2; exit 2; }
MESES_VENCIMENTO=${MESES_VENCIMENTO:-688}
VEZES=${VEZES:-3}

# prepara_indices PASTA_DE_TRABALHO: a program folder "base" with the full package imported.
prepara_indices() {
  local trabalho=$1
  "$BIN/quilctl" --home "$trabalho/base" iniciar > /dev/null 2>&1
  "$BIN/pacote_indices" --edital 05/2024 --meses-vencimento "$MESES_VENCIMENTO" \
    --saida "$trabalho/IndicesZEVO.zip" > /dev/null
  "$BIN/quilctl" --home "$trabalho/base" indices "$trabalho/IndicesZEVO.zip" > /dev/null
}

# prepara_folha PASTA_DE_TRABALHO NOME E V: a copy of "base" named NOME with E x V links imported
# and the collection open.
prepara_folha() {
  local trabalho=$1 nome=$2 e=$3 v=$4
  cp -a "$trabalho/base" "$trabalho/$nome"
  "$BIN/gera_folha" "$trabalho/$nome.RE" --empregadores "$e" --vinculos "$v" --complementos 10 \
    --recolhimento 15/05/2024 > /dev/null
  "$BIN/quilctl" --home "$trabalho/$nome" importar "$trabalho/$nome.RE" > "$trabalho/importacao.log" 2>&1 ||
    { cat "$trabalho/importacao.log" >&2; exit 1; }
  "$BIN/quilctl" --home "$trabalho/$nome" abrir 15/05/2024 > /dev/null
}

# mede ROTULO PASTA COMANDO...: runs the whole quilctl process VEZES times and prints each wall
# time, peak memory and processor time (user + system: less disturbed by other work on the
# machine), then the best wall time. PREPARO, when set, is run before each time (not
# timed). The command's exit code 1 (inconsistencies found) is not a failure here; 2 and
# above are.
mede() {
  local rotulo=$1 pasta=$2
  shift 2
  local melhor="" seg kb usuario sistema codigo
  for ((i = 1; i <= VEZES; i++)); do
    if [ -n "${PREPARO:-}" ]; then eval "$PREPARO"; fi
    codigo=0
    /usr/bin/time -f "%e %M %U %S" -o "$TRABALHO/tempo" "$BIN/quilctl" --home "$pasta" "$@" > "$TRABALHO/saida" \
      2> "$TRABALHO/erro" || codigo=$?
    if [ "$codigo" -gt 1 ]; then cat "$TRABALHO/erro" >&2; exit 1; fi
    read -r seg kb usuario sistema < <(tail -n 1 "$TRABALHO/tempo")
    printf "  %s, execução %d: %.2f s, pico de memória %d MB, processador %.2f s\n" "$rotulo" "$i" "$seg" \
      $((kb / 1024)) "$(awk -v u="$usuario" -v s="$sistema" 'BEGIN { print u + s }')"
    if [ -z "$melhor" ] || awk -v a="$seg" -v b="$melhor" 'BEGIN { exit !(a < b) }'; then melhor=$seg; fi
  done
  printf "%s: %.2f s (melhor de %d)\n" "$rotulo" "$melhor" "$VEZES"
}
