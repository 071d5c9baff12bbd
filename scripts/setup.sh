#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the run need. Does nothing when they
# are all there.
set -euo pipefail

PACOTES=(
  build-essential cmake ninja-build ccache pkg-config lld fonts-crosextra-carlito
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-serialport-dev libgl-dev
  libssl-dev openssl libxml2-dev libxml2-utils libxmlsec1-dev xmlsec1 libqrencode-dev libcurl4-openssl-dev
  libsqlite3-dev libpq-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  postgresql postgresql-client sqlite3 socat
  xvfb xauth x11-apps imagemagick adwaita-icon-theme fonts-liberation fonts-dejavu-core
  poppler-utils zbar-tools python3
)

faltando=()
for p in "${PACOTES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltando+=("$p")
  fi
done
[ ${#faltando[@]} -eq 0 ] && exit 0

echo "Instalando: ${faltando[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${faltando[@]}"
