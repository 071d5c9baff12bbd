# Sourced by the scripts that start throw-away PostgreSQL servers: PG_BIN (the newest installed
# server), PG_DIR (a fresh folder for their data, removed by the caller), COMO (runs a command as
# the postgres user when this runs as root, which PostgreSQL refuses), and porta_livre.
PG_BIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
PG_DIR="$(mktemp -d /tmp/lumivo-pg.XXXXXX)"
chmod 755 "$PG_DIR"
COMO=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres:postgres "$PG_DIR"
  COMO=(runuser -u postgres --)
fi

# A free loopback port.
porta_livre() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}
