#!/bin/bash
# Registration corrections from the command line as the user meets them: the whole `quilctl
# empresa` process on a program folder holding a full index package and a generated payroll of
# E employers x V links (default 200 x 500 = 100,000 links) imported into it, the collection
# open. Times the change of an employer's name, the change of the responsible party's contact,
# the registration of a new employer and the deletion of an employer with its V links and
# workers (each deletion on a fresh copy of the folder, copied outside the timing).
#
# Uso: bench/empresa_quilctl.sh [EMPREGADORES=200] [VINCULOS_POR_EMPREGADOR=500] [PASTA_DOS_BINARIOS=build/bin]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
E=${1:-200}
V=${2:-500}
BIN=$(cd "${3:-$RAIZ/build/bin}" && pwd)
source "$RAIZ/bench/programa_quilctl.sh"

TRABALHO=$(mktemp -d /tmp/quil_bench_empresa.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT

echo "Preparando: pasta do programa, pacote de índices e folha de $E x $V vínculos importada ..."
prepara_indices "$TRABALHO"
prepara_folha "$TRABALHO" folha "$E" "$V"
PRIMEIRA=10000001000190  # the generator's first employer

# The command's own answer, or the benchmark stops (mede takes exit code 1 as a result).
confere() {
  grep -q "$1" "$TRABALHO/saida" || { cat "$TRABALHO/erro" >&2; exit 1; }
}

mede "empresa alterar (razão social)" "$TRABALHO/folha" empresa alterar 1 "$PRIMEIRA" --razao "COMERCIO RENOMEADO"
confere 100001
mede "empresa responsavel (contato)" "$TRABALHO/folha" empresa responsavel --contato "MARIA"
confere 000001
PREPARO='rm -rf "$TRABALHO/copia"; cp -a "$TRABALHO/folha" "$TRABALHO/copia"'
mede "empresa incluir" "$TRABALHO/copia" empresa incluir --tipo 1 --numero 11222333000181 --razao "COMERCIO NOVO" \
  --logradouro "RUA B" --bairro CENTRO --cidade NITEROI --cep 24020000 --uf RJ --ddd 21 --telefone 26201234 \
  --cnae 4711301 --fpas 515 --simples 1
confere 100078
mede "empresa excluir ($V vínculos)" "$TRABALHO/copia" --sim empresa excluir 1 "$PRIMEIRA"
confere 100068
