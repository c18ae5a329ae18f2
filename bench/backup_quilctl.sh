#!/bin/bash
# Backup and restore as the user meets them: the whole `quilctl backup` and `quilctl restaurar`
# processes on a program folder with a full index package and E x V links (default
# 200 x 500 = 100,000, 10 % with balance complements; see programa_quilctl.sh). The restore
# also keeps a backup of the database it replaces, as it always does. Target: 30 s each.
# Prints the wall time and the peak memory of each run, the best time of each case and the
# archive's size.
#
# Uso: bench/backup_quilctl.sh [EMPREGADORES=200] [VINCULOS_POR_EMPREGADOR=500] [PASTA_DOS_BINARIOS=build/bin]
# (VEZES=3 execuções por caso; MESES_VENCIMENTO=688)
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
E=${1:-200}
V=${2:-500}
BIN=$(cd "${3:-$RAIZ/build/bin}" && pwd)
source "$RAIZ/bench/programa_quilctl.sh"

TRABALHO=$(mktemp -d /tmp/quil_bench_backup.XXXXXX)
trap 'rm -rf "$TRABALHO"' EXIT
echo "Preparando: pacote de índices completo e folha de $E x $V vínculos ($BIN) ..."
prepara_indices "$TRABALHO"
prepara_folha "$TRABALHO" folha "$E" "$V"

echo "$((E * V)) vínculos:"
mede "backup" "$TRABALHO/folha" backup "$TRABALHO/backup.zip"
printf "arquivo de backup: %d MB\n" $(($(stat -c %s "$TRABALHO/backup.zip") / 1048576))
# Each restore's own copy of the replaced database is removed before the next run.
PREPARO='rm -f "$TRABALHO"/folha/QUIL/Backup/*.zip' \
  mede "restaurar" "$TRABALHO/folha" --sim restaurar "$TRABALHO/backup.zip"
tail -n 1 "$TRABALHO/saida"
