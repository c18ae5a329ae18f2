#!/bin/bash
# Installs what is missing, builds, prepares the program folder (build/bin) with a fresh
# database when it has none, and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/dependencias.sh
bash tools/compilar.sh

# Installation settings: the connectivity folder (mailbox of the local stand-in).
CONF=${QUIL_CONF:-/etc/quil/quil.conf}
if [ ! -f "$CONF" ] && [ -w "$(dirname "$(dirname "$CONF")")" ]; then
  mkdir -p "$(dirname "$CONF")" /var/lib/quil/conectividade
  printf '# Configuração da instalação\nCaminho=/var/lib/quil/conectividade\n' > "$CONF"
fi

build/bin/quilctl iniciar
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Sem tela gráfica: abrindo o programa numa tela virtual (Xvfb)."
  exec xvfb-run -a build/bin/quil "$@"
fi
exec build/bin/quil "$@"
