#!/bin/bash
# Marking every link as the user meets it: the whole `quilctl --sim marcar --todos` process on a
# program folder holding a full index package and a generated payroll file of E employers x V
# links (default 200 x 500 = 100,000 links, 10 % with balance complements) imported into it (the
# import opens the collection with the file's payment date). Prints the time of `quilctl arvore`
# (loading the tree and printing it: what every tree command pays before its own work), the time
# and peak memory of the marking and its time beyond the tree; then the same marking again, when
# every link already participates. Beside each wall time, the process's CPU time (user + system):
# it does not grow when other programs load the machine, while the wall time of the marking also
# holds the engine's synchronous page writes at the commit.
#
# Uso: bench/marcacao_quilctl.sh [EMPREGADORES=200] [VINCULOS_POR_EMPREGADOR=500] [PASTA_DOS_BINARIOS=build/bin]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
E=${1:-200}
V=${2:-500}
BIN=$(cd "${3:-$RAIZ/build/bin}" && pwd)
source "$RAIZ/bench/programa_quilctl.sh"

TRABALHO=$(mktemp -d /tmp/quil_bench_marcacao.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT
PROGRAMA="$TRABALHO/folha"

echo "Preparando: pasta do programa, pacote de índices e folha de $E x $V vínculos importada ..."
prepara_indices "$TRABALHO"
prepara_folha "$TRABALHO" folha "$E" "$V"

# Runs quilctl with the given arguments; leaves "seconds peak_kB cpu_seconds" in $TRABALHO/tempo.
mede() {
  local saida=0
  /usr/bin/time -f "%e %M %U %S" -o "$TRABALHO/tempo" "$BIN/quilctl" --home "$PROGRAMA" "$@" \
    > "$TRABALHO/saida" 2> "$TRABALHO/erros" || saida=$?
  # marcar answers 1 when some link was refused; anything else is a failure.
  if [ "$saida" -gt 1 ] || { [ "$saida" -eq 1 ] && [ "$1" != "--sim" ]; }; then
    cat "$TRABALHO/erros" >&2
    exit 1
  fi
  read -r s m u k < "$TRABALHO/tempo"
  echo "$s $m $(awk -v u="$u" -v k="$k" 'BEGIN { print u + k }')" > "$TRABALHO/tempo"
}

echo "Carregando a árvore (quilctl arvore) ..."
mede arvore
read -r SEG_ARVORE KB_ARVORE CPU_ARVORE < "$TRABALHO/tempo"
NOS=$(wc -l < "$TRABALHO/saida")

echo "Marcando todos (quilctl --sim marcar --todos) ..."
mede --sim marcar --todos
read -r SEG_MARCA KB_MARCA CPU_MARCA < "$TRABALHO/tempo"
MARCADOS=$(grep -c '^marcado' "$TRABALHO/saida" || true)
RECUSAS=$(grep -c '^recusado' "$TRABALHO/saida" || true)

echo "Marcando todos outra vez ..."
mede --sim marcar --todos
read -r SEG_MARCA2 KB_MARCA2 CPU_MARCA2 < "$TRABALHO/tempo"

echo
echo "Árvore: $NOS nós; marcados $MARCADOS, recusas $RECUSAS"
printf "quilctl arvore (montagem da árvore): %.2f s (CPU %.2f s), pico de memória %d MB\n" "$SEG_ARVORE" "$CPU_ARVORE" $((KB_ARVORE / 1024))
printf "quilctl --sim marcar --todos: %.2f s (CPU %.2f s), pico de memória %d MB\n" "$SEG_MARCA" "$CPU_MARCA" $((KB_MARCA / 1024))
awk -v a="$SEG_MARCA" -v b="$SEG_ARVORE" -v c="$CPU_MARCA" -v d="$CPU_ARVORE" 'BEGIN { printf "  além da árvore: %.2f s (CPU %.2f s)\n", a - b, c - d }'
printf "quilctl --sim marcar --todos (de novo): %.2f s (CPU %.2f s), pico de memória %d MB\n" "$SEG_MARCA2" "$CPU_MARCA2" $((KB_MARCA2 / 1024))
awk -v a="$SEG_MARCA2" -v b="$SEG_ARVORE" -v c="$CPU_MARCA2" -v d="$CPU_ARVORE" 'BEGIN { printf "  além da árvore: %.2f s (CPU %.2f s)\n", a - b, c - d }'
