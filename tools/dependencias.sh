#!/bin/bash
# Installs the Debian 12 packages the program needs to build, run and test, when missing.
set -euo pipefail

PACOTES=(g++ cmake make pkg-config
  firebird3.0-server-core firebird3.0-utils libfbclient2 firebird-dev
  libzip-dev zipcmp zipmerge ziptool
  qt6-base-dev qt6-translations-l10n libgl-dev libzint-dev
  libgtest-dev libgmock-dev libicu-dev
  fonts-dejavu-core xvfb xauth poppler-utils zbar-tools)

faltando=()
for p in "${PACOTES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltando+=("$p")
  fi
done

if ((${#faltando[@]})); then
  echo "Instalando: ${faltando[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${faltando[@]}"
fi
