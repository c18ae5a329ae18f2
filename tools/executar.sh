#!/bin/bash
# Installs what is missing, builds what it runs (the window program, quilctl and the data the
# database is made from; not the tests), prepares the program folder (build/bin) with a fresh
# database when it has none, and starts the application.
#   bash tools/executar.sh                  the program folder build/bin
#   bash tools/executar.sh --demonstracao   a demonstration folder with generated data, open
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/dependencias.sh
bash tools/compilar.sh quil quilctl quil_dados

# Installation settings: the connectivity folder (mailbox of the local stand-in).
CONF=${QUIL_CONF:-/etc/quil/quil.conf}
if [ ! -f "$CONF" ] && [ -w "$(dirname "$(dirname "$CONF")")" ]; then
  mkdir -p "$(dirname "$CONF")" /var/lib/quil/conectividade
  printf '# Configuração da instalação\nCaminho=/var/lib/quil/conectividade\n' > "$CONF"
fi

demonstracao=0
for a in "$@"; do [ "$a" = "--demonstracao" ] && demonstracao=1; done
if [ "$demonstracao" = 0 ]; then
  build/bin/quilctl iniciar
  echo "Pasta do programa: $PWD/build/bin (banco em build/bin/QUIL/BD/ZEVO.FDB)."
  echo "Para abrir com dados de demonstração: bash tools/executar.sh --demonstracao"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Sem tela gráfica: abrindo o programa numa tela virtual (Xvfb)."
  exec xvfb-run -a build/bin/quil "$@"
fi
exec build/bin/quil "$@"
