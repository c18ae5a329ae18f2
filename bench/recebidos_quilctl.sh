#!/bin/bash
# The mailbox as a user who let returns pile up meets it: N files waiting (processed guides,
# written straight in the local mailbox's format: <id>.dat with the text, <id>.txt with name and
# date), listed by the whole `quilctl receber --listar` process. Prints each run's time and the
# best of VEZES (target: 1 s for 10,000 files).
#
# Uso: bench/recebidos_quilctl.sh [ARQUIVOS=10000] [PASTA_DOS_BINARIOS=build/bin]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
N=${1:-10000}
BIN=$(cd "${2:-$RAIZ/build/bin}" && pwd)
. "$RAIZ/bench/programa_quilctl.sh"

TRABALHO=$(mktemp -d /tmp/quil_bench_recebidos.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT

echo "Preparando: pasta do programa com o pacote de índices e uma folha pequena (o responsável) ..."
prepara_indices "$TRABALHO"
prepara_folha "$TRABALHO" programa 2 2

export QUIL_TEV_CAMINHO="$TRABALHO/tev"
ENTRADA="$QUIL_TEV_CAMINHO/caixa/entrada/GRP"
mkdir -p "$ENTRADA"
# The responsible party of the generated payroll.
"$BIN/operador_fgts" --pasta "$QUIL_TEV_CAMINHO" certificado 0199887766000105CERTTESTE1 > /dev/null
echo "Depositando $N arquivos de guias processadas na caixa postal ..."
TEXTO=$(printf '%0500d' 0)
for ((i = 1; i <= N; i++)); do
  printf 'nome=GUIAS_PROCESSADAS_%06d.RET\ndata=21/05/2024\n' "$i" > "$ENTRADA/$i.txt"
  printf '%s\r\n' "$TEXTO" > "$ENTRADA/$i.dat"
done
echo "$N" > "$QUIL_TEV_CAMINHO/caixa/entrada/.sequencia"

echo "Listando (processo quilctl inteiro) ..."
mede "quilctl receber --listar ($N arquivos)" "$TRABALHO/programa" receber --listar
LINHAS=$(grep -c '^guias' "$TRABALHO/saida" || true)
echo "linhas listadas: $LINHAS"
[ "$LINHAS" -eq "$N" ] || { echo "esperadas $N linhas" >&2; exit 1; }
