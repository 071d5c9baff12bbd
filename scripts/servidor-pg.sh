# Sourced by the scripts that start throw-away PostgreSQL servers: PG_BIN (the newest installed
# server), PG_DIR (a fresh folder for their data, removed by the caller), COMO (runs a command as
# the postgres user when this runs as root, which PostgreSQL refuses), porta_livre, and the start
# of the main server, of the test suite's two, and the stop of them all (inicia_servidor_principal,
# inicia_servidores_teste, para_servidores).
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

# Makes and starts the main throw-away server in PG_DIR on a free loopback port and exports its
# address; further server options follow the call (the tests add -c fsync=off, the benchmarks
# keep the disk's real cost).
inicia_servidor_principal() {
  local porta
  porta="$(porta_livre)"
  "${COMO[@]}" "$PG_BIN/initdb" -D "$PG_DIR/data" -U lumivo --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
  "${COMO[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/pg.log" -w \
    -o "-p $porta -k $PG_DIR -c listen_addresses=127.0.0.1 -c max_connections=200 $*" start >/dev/null
  export LUMIVO_PG_HOST=127.0.0.1 LUMIVO_PG_PORT="$porta" LUMIVO_PG_USER=lumivo
}

# The servers of the test suite: the main one, and a second one for the outage tests, which stop
# and start it with the commands exported here (they hold the CTest resource lock
# "servidor_queda", so only one of them at a time). The tests run headless.
inicia_servidores_teste() {
  inicia_servidor_principal -c fsync=off
  local porta2 iniciar2
  porta2="$(porta_livre)"
  "${COMO[@]}" "$PG_BIN/initdb" -D "$PG_DIR/data2" -U lumivo --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
  iniciar2="${COMO[*]} $PG_BIN/pg_ctl -D $PG_DIR/data2 -l $PG_DIR/pg2.log -w -o '-p $porta2 -k $PG_DIR -c listen_addresses=127.0.0.1 -c max_connections=100 -c fsync=off' start"
  sh -c "$iniciar2" >/dev/null
  export LUMIVO_PG2_PORT="$porta2"
  export LUMIVO_PG2_INICIAR="$iniciar2 >/dev/null"
  export LUMIVO_PG2_PARAR="${COMO[*]} $PG_BIN/pg_ctl -D $PG_DIR/data2 -m immediate -w stop >/dev/null"
  export QT_QPA_PLATFORM=offscreen
}

# Stops every server in PG_DIR (the main one and the tests' second one) and removes their data.
para_servidores() {
  local d
  for d in data data2; do
    [ -d "$PG_DIR/$d" ] && "${COMO[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/$d" -m immediate stop >/dev/null 2>&1
  done
  rm -rf "$PG_DIR"
  return 0
}
