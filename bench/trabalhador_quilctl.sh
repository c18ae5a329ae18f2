#!/bin/bash
# Editing one worker from the command line as the user meets it: the whole `quilctl trabalhador`
# process (mostrar, alterar, incluir, excluir) on a program folder holding a full index package
# and a generated payroll file of E employers x V links (default 200 x 500 = 100,000 links)
# imported into it. `quilctl arvore` is measured beside them as the cost of reading the whole
# tree. Each line: wall time, peak memory and processor time of the process, best of VEZES.
#
# Uso: bench/trabalhador_quilctl.sh [EMPREGADORES=200] [VINCULOS_POR_EMPREGADOR=500] [PASTA_DOS_BINARIOS=build/bin]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
E=${1:-200}
V=${2:-500}
BIN=$(cd "${3:-$RAIZ/build/bin}" && pwd)
source "$RAIZ/bench/programa_quilctl.sh"

TRABALHO=$(mktemp -d /tmp/quil_bench_trabalhador.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT

echo "Preparando: pasta do programa, pacote de índices e folha de $E x $V vínculos importada ..."
prepara_indices "$TRABALHO"
prepara_folha "$TRABALHO" folha "$E" "$V"
PROGRAMA="$TRABALHO/folha"
VINCULO=(1 10000001000190 11000000006 1 04/01/2010)
NOVO=(--pis 12000000012 --categoria 1 --nome "MARIA DA SILVA" --sexo 2 --grau-instrucao 7 --cbo 000101
  --ctps 1234567 --serie 12345 --nascimento 10/05/1980 --admissao 10/03/2015 --data-movimentacao 20/04/2024
  --movimentacao I1 --aviso 2 --horas 44 --reposicao N --saque 1 --remuneracao-anterior 3000
  --remuneracao-rescisao 3000 --aviso-indenizado 3000 --pensao N)
NOVO_VINCULO=(1 10000001000190 12000000012 1 10/03/2015)

echo
mede "quilctl arvore" "$PROGRAMA" arvore
mede "quilctl trabalhador mostrar" "$PROGRAMA" trabalhador mostrar --vinculo "${VINCULO[@]}"
mede "quilctl trabalhador alterar (nome)" "$PROGRAMA" trabalhador alterar --vinculo "${VINCULO[@]}" --nome "ANA SOUZA MARTINS"
inclui_novo() { "$BIN/quilctl" --home "$PROGRAMA" trabalhador incluir --empresa 1 10000001000190 "${NOVO[@]}" > /dev/null 2>&1 || true; }
exclui_novo() { "$BIN/quilctl" --home "$PROGRAMA" trabalhador excluir --vinculo "${NOVO_VINCULO[@]}" --sim > /dev/null 2>&1 || true; }
PREPARO=exclui_novo mede "quilctl trabalhador incluir" "$PROGRAMA" trabalhador incluir --empresa 1 10000001000190 "${NOVO[@]}"
PREPARO=inclui_novo mede "quilctl trabalhador excluir --sim" "$PROGRAMA" trabalhador excluir --vinculo "${NOVO_VINCULO[@]}" --sim
