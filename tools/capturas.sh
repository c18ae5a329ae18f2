#!/bin/bash
# Screenshots of the main window for review: a program folder with a synthetic index package,
# an imported payroll file, an open collection and the links of one employer marked; then the
# window on each tab, with a link selected, the collection frame, a link's balance complements,
# the registration frames and, on a folder without any establishment, the first-run wizard, on a
# virtual screen; and the window of "quil --demonstracao" on a folder of its own.
#
# Uso: tools/capturas.sh PASTA_DE_SAIDA [PASTA_DOS_BINARIOS]
#   PASTA_DOS_BINARIOS: where quil, quilctl, gera_folha and pacote_indices are (default build/bin).
# Needs xvfb-run, xwd, xwininfo and ImageMagick's convert.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "Uso: $0 PASTA_DE_SAIDA [PASTA_DOS_BINARIOS]" >&2
  exit 2
fi
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
SAIDA=$(cd "$1" && pwd)
BIN=$(cd "${2:-$RAIZ/build/bin}" && pwd)
for programa in quil quilctl gera_folha pacote_indices; do
  [ -x "$BIN/$programa" ] || { echo "Não encontrado: $BIN/$programa (compile antes)." >&2; exit 2; }
done
for ferramenta in xvfb-run xwd xwininfo convert; do
  command -v "$ferramenta" > /dev/null || { echo "Falta a ferramenta $ferramenta." >&2; exit 2; }
done

TRABALHO=$(mktemp -d /tmp/quil_capturas.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT
HOME_QUIL="$TRABALHO/programa"
# The collection date must be a business day inside the window of the package's edital.
EDITAL=05/2024
RECOLHIMENTO=15/05/2024

echo "Preparando a pasta do programa em $HOME_QUIL ..."
"$BIN/quilctl" --home "$HOME_QUIL" iniciar > /dev/null
"$BIN/pacote_indices" --edital "$EDITAL" --saida "$TRABALHO/IndicesZEVO.zip" > /dev/null
"$BIN/quilctl" --home "$HOME_QUIL" indices "$TRABALHO/IndicesZEVO.zip" > /dev/null
"$BIN/gera_folha" "$TRABALHO/ZEVO.RE" --empregadores 3 --vinculos 4 --recolhimento "$RECOLHIMENTO" > /dev/null
"$BIN/quilctl" --home "$HOME_QUIL" importar "$TRABALHO/ZEVO.RE" > /dev/null 2>&1
"$BIN/quilctl" --home "$HOME_QUIL" abrir "$RECOLHIMENTO" > /dev/null
# The first employer's links take part, so that both icon families show.
PRIMEIRA=$("$BIN/quilctl" --home "$HOME_QUIL" arvore 2>/dev/null | awk -F'\t' '$2 == "E" { print $5; exit }')
"$BIN/quilctl" --home "$HOME_QUIL" --sim marcar --empresa $PRIMEIRA > /dev/null 2>&1 || true

# One run of the window per picture. QUIL_CAPTURA makes the window select the named tab and its
# first link once it is shown ("coleta": the movement tab's root, the collection frame;
# "trabalhador" and "financeiros": the worker frame's pages being changed; "inclusao": a new link).
# The program folder is HOME_QUIL unless the call sets it.
# captura ABA ARQUIVO [TITULO [OPÇÕES DO quil...]]
captura() {
  local aba=$1 arquivo=$2 titulo=${3:-ZEVO Eletrônica}
  shift 3 2> /dev/null || shift $#
  local opcoes="$*"
  QUIL_CAPTURA=$aba QUIL_ARQUIVO="$arquivo" QUIL_BIN="$BIN" QUIL_PASTA="$HOME_QUIL" QUIL_TITULO="$titulo" \
    QUIL_OPCOES="$opcoes" xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
      set -u
      # shellcheck disable=SC2086
      "$QUIL_BIN/quil" --home "$QUIL_PASTA" $QUIL_OPCOES > /dev/null 2>&1 &
      pid=$!
      janela=
      for _ in $(seq 1 150); do
        janela=$(xwininfo -name "$QUIL_TITULO" 2> /dev/null | awk "/Window id:/ { print \$4; exit }")
        [ -n "$janela" ] && break
        sleep 0.2
      done
      # Time for the tree, the selection and the frame to be painted.
      sleep 1.5
      if [ -n "$janela" ]; then
        xwd -silent -id "$janela" | convert xwd:- "$QUIL_ARQUIVO"
      else
        echo "A janela não apareceu." >&2
      fi
      # The embedded engine keeps the termination signal for itself.
      kill "$pid" 2> /dev/null
      sleep 1
      kill -9 "$pid" 2> /dev/null
      wait "$pid" 2> /dev/null || true'
  echo "Gravado: $arquivo"
}

captura cadastro "$SAIDA/principal_cadastro.png"
captura movimento "$SAIDA/principal_movimento.png"
captura coleta "$SAIDA/principal_coleta.png"
# The registration frames: the responsible party being edited, an employer, a new employer.
captura responsavel "$SAIDA/cadastro_responsavel.png"
captura empresa "$SAIDA/cadastro_empresa.png"
captura empresa-nova "$SAIDA/cadastro_empresa_nova.png"
# The first-run wizard, on a program folder without any establishment.
"$BIN/quilctl" --home "$TRABALHO/vazio" iniciar > /dev/null 2>&1
HOME_QUIL="$TRABALHO/vazio" captura entrada "$SAIDA/entrada.png"
HOME_QUIL="$TRABALHO/vazio" captura entrada-cadastro "$SAIDA/entrada_cadastro.png"
captura trabalhador "$SAIDA/trabalhador_cadastrais.png"
captura financeiros "$SAIDA/trabalhador_financeiros.png"
captura inclusao "$SAIDA/trabalhador_inclusao.png"
captura complementos "$SAIDA/principal_complementos.png"
# The demonstration prepares its own folder (new database, synthetic indices, generated payroll).
HOME_QUIL="$TRABALHO/demonstracao" captura demonstracao "$SAIDA/principal_demonstracao.png" \
  "ZEVO Eletrônica - DEMONSTRAÇÃO (dados fictícios)" --demonstracao
