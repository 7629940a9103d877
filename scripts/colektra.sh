# shellcheck shell=bash
# Steps shared by scripts/run and scripts/run-collector (sourced, not run): the build of the programs, the
# private Firebird server that owns the database, and the collector Colektra behind Apache httpd (mod_fcgid,
# deploy/colektra.conf) on 127.0.0.1. Expects $top, the repository's folder.
# shellcheck disable=SC2154  # $top is the caller's

# qxs_build FOLDER TYPE TARGET...: configures FOLDER with CMAKE_BUILD_TYPE=TYPE (its output shown only when
# it fails) and builds the targets, the build's progress on standard error. With QXS_RUN_NO_BUILD set the
# programs of FOLDER are used as they are (the scripts' own test runs them so with the test build's programs).
qxs_build() {
  local build=$1 type=$2 output
  shift 2
  if [ -n "${QXS_RUN_NO_BUILD:-}" ]; then
    echo "Using the programs of $build as they are (QXS_RUN_NO_BUILD)" >&2
    return 0
  fi
  echo "Building in $build ($type): the first build compiles about 20 CPU-minutes of code (3 minutes on 16" >&2
  echo "busy cores, longer on fewer), later ones only what changed; its [step/steps] progress follows" >&2
  if ! output=$(cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" 2>&1); then
    printf '%s\n' "$output" >&2
    return 1
  fi
  cmake --build "$build" --parallel "$(nproc)" --target "$@" >&2
}

# firebird_server_start FOLDER DATA BIN: the private Firebird server that owns the database files of the
# folder DATA. Prepares its folder FOLDER (its port: the folder's, else QXS_FIREBIRD_PORT, else a free one
# chosen at the first run; the SYSDBA password of the machine settings, made at the first run), starts it
# detached under scripts/firebird-supervisor, which starts it again when it dies (the supervisor's pid in
# FOLDER/supervisor.pid, its lines in FOLDER/supervisor.log; the server's pid in FOLDER/firebird.pid, its
# output in FOLDER/firebird.out), and waits until it accepts connections. Sets firebird_port.
firebird_server_start() {
  local folder=$1 data=$2 bin=$3 pid chosen=()
  if [ -n "${QXS_FIREBIRD_PORT:-}" ] && [ ! -e "$folder/firebird.conf" ]; then chosen=("$QXS_FIREBIRD_PORT"); fi
  firebird_port=$("$bin/qxs-firebird-server" prepare "$folder" "$data" "${chosen[@]}")
  rm -f "$folder/firebird.pid" "$folder/supervisor.pid"
  # shellcheck disable=SC2016  # expanded by the inner shell: its own pid, then the command
  setsid bash -c 'echo $$ >"$0"; exec "$@"' "$folder/supervisor.pid" "$top/scripts/firebird-supervisor" \
    "$folder" "$bin" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 1 300); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$firebird_port") 2>/dev/null; then return 0; fi
    pid=$(cat "$folder/supervisor.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && ! _colektra_running "$pid"; then break; fi
    sleep 0.1
  done
  echo "firebird: the server did not open port $firebird_port; see $folder/firebird.out and $folder/supervisor.log" >&2
  firebird_server_stop "$folder" || true
  return 1
}

# firebird_server_running FOLDER: the server that firebird_server_start started with FOLDER, or its
# supervisor, runs.
firebird_server_running() {
  _firebird_supervisor_alive "$(cat "$1/supervisor.pid" 2>/dev/null || true)" ||
    _colektra_alive "$(cat "$1/firebird.pid" 2>/dev/null || true)" firebird
}

# firebird_server_stop FOLDER: stops the server that firebird_server_start started with FOLDER and its
# supervisor: SIGTERM to the supervisor, which stops the server with SIGINT (it ends at once; on SIGTERM it
# often waits 10 to 30 s) and SIGKILL when it has not ended in 15 s (what it wrote is kept); a server without
# a supervisor (an earlier run's) gets SIGINT itself. Fails, saying so, when either still runs after that.
firebird_server_stop() {
  local supervisor server
  supervisor=$(cat "$1/supervisor.pid" 2>/dev/null || true)
  server=$(cat "$1/firebird.pid" 2>/dev/null || true)
  if _firebird_supervisor_alive "$supervisor"; then
    kill -TERM "$supervisor" 2>/dev/null || true
  elif _colektra_alive "$server" firebird; then
    kill -INT "$server" 2>/dev/null || true
  fi
  for _ in $(seq 1 200); do
    _firebird_supervisor_alive "$supervisor" || _colektra_alive "$server" firebird || break
    sleep 0.1
  done
  if _colektra_alive "$server" firebird; then kill -KILL "$server" 2>/dev/null || true; fi
  if _firebird_supervisor_alive "$supervisor"; then kill -KILL "$supervisor" 2>/dev/null || true; fi
  for _ in $(seq 1 100); do
    _firebird_supervisor_alive "$supervisor" || _colektra_alive "$server" firebird || break
    sleep 0.1
  done
  if _firebird_supervisor_alive "$supervisor" || _colektra_alive "$server" firebird; then
    echo "firebird: the server ($server) or its supervisor ($supervisor) did not end" >&2
    return 1
  fi
  rm -f "$1/firebird.pid" "$1/supervisor.pid"
}

# _firebird_supervisor_alive PID: the process PID runs scripts/firebird-supervisor (a bash script: its
# command line names it).
_firebird_supervisor_alive() {
  [ -n "$1" ] && _colektra_running "$1" && tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | grep -q '/firebird-supervisor$'
}

# firebird_server_database PORT PATH: how the programs name the database PATH of the server on PORT.
firebird_server_database() {
  echo "127.0.0.1/$1:$2"
}

# colektra_prepare FOLDER DATABASE: the collector's folder (web/ with Colektra.ini and the collector's logs,
# settings/, httpd/ with Apache's configuration and logs) and its Colektra.ini on DATABASE, as the programs
# name it (written once: an operator may edit it; a BANCO naming the same file through another port of this
# machine's server follows the server). GRAVA_XML is not written: request capture and call log stay off, as
# the collector's default; a file as earlier runs wrote it (with GRAVA_XML=S and nothing else changed) loses
# that line. As root, web/ and settings/ become www-data's and the rest (pid files among it) stays root's; the
# database file is the server's alone.
colektra_prepare() {
  local folder=$1 database=$2 ini=$1/web/Colektra.ini
  mkdir -p "$folder/web" "$folder/httpd" "$folder/settings"
  if [ ! -e "$ini" ]; then
    printf '[CONEXAO]\r\nTIPO=FIREBIRD\r\nBANCO=%s\r\nUSUARIO=SYSDBA\r\nIPS_PERMITIDOS=\r\n' "$database" >"$ini"
    chmod 0600 "$ini"
  elif [ "$(sed 's/^BANCO=.*/BANCO=/' "$ini")" = "$(printf '[CONEXAO]\r\nTIPO=FIREBIRD\r\nBANCO=\nUSUARIO=SYSDBA\r\nGRAVA_XML=S\r\nIPS_PERMITIDOS=\r')" ]; then
    sed -i '/^GRAVA_XML=S\r$/d' "$ini"
  fi
  follow_server_port "$ini" BANCO "$database"
  if [ "$(id -u)" -eq 0 ]; then
    chown -R www-data:www-data "$folder/web" "$folder/settings"
    chmod 0755 "$top/var" "$folder"
  fi
}

# follow_server_port FILE KEY DATABASE: a "KEY=" line of FILE that names DATABASE's file, as a plain path
# (the embedded set-up of earlier runs) or through another port of 127.0.0.1, names DATABASE.
follow_server_port() {
  local file=$1 key=$2 database=$3 path
  path=${database#127.0.0.1/*:}
  sed -i "s#^\($key\)=\(127\.0\.0\.1/[0-9]*:\)\?$path\(\r\?\)\$#\1=$database\3#" "$file"
}

# colektra_command FOLDER PORT BIN: sets the array colektra_cmd, the command that runs httpd serving the
# program Colektra of BIN with the collector's folder FOLDER, until SIGTERM or SIGINT.
colektra_command() {
  local folder=$1 port=$2 bin=$3
  if [ "$(id -u)" -eq 0 ]; then _colektra_reachable "$folder" "$bin" || return 1; fi
  colektra_cmd=("$bin/qxs-colektra-apache" --folder "$folder/httpd" --port "$port" --colektra-dir "$bin"
    --snippet "$top/deploy/colektra.conf" --module-dir "$folder/web"
    --env "QXS_SETTINGS_ROOT=$folder/settings")
  if [ "$(id -u)" -eq 0 ]; then colektra_cmd+=(--user www-data --group www-data); fi
}

# _colektra_reachable FOLDER BIN: as root, Apache and Colektra serve as www-data, which must reach the
# program, the Apache snippet and the collector's folder: a checkout under a private folder (/root, say)
# is out of its reach.
_colektra_reachable() {
  local path
  for path in "$2/Colektra" "$top/deploy/colektra.conf" "$1/web/Colektra.ini"; do
    if ! runuser -u www-data -- test -r "$path"; then
      echo "colektra: Apache serves as www-data, which cannot reach $path;" \
        "put the repository in a folder www-data can read (under /opt or /srv, say)" >&2
      return 1
    fi
  done
}

# _colektra_answers PORT: the collector's fixed page answers 200 on "/".
_colektra_answers() {
  local status
  exec 3<>"/dev/tcp/127.0.0.1/$1" || return 1
  printf 'GET /QorvDms/Colektra.dll/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
  IFS= read -r -t 30 status <&3 || status=""
  exec 3<&- 3>&-
  case "$status" in "HTTP/1."?" 200"*) return 0 ;; *) return 1 ;; esac
}

# colektra_warm PORT COUNT: COUNT requests of the fixed page at once, so that mod_fcgid starts its processes
# before the first clients come (it starts them only for requests; FcgidMinProcessesPerClass keeps them).
colektra_warm() {
  local pids=()
  for _ in $(seq 1 "$2"); do
    _colektra_answers "$1" &
    pids+=($!)
  done
  wait "${pids[@]}" || true
}

colektra_url() {
  echo "http://127.0.0.1:$1/QorvDms/Colektra.dll"
}

# _colektra_running PID: the process PID exists and has not ended (a zombie has).
_colektra_running() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
  [ -n "$state" ] && [ "$state" != Z ]
}

# _colektra_alive PID NAME: the process PID runs the program NAME (as /proc shows it, cut to 15 characters).
_colektra_alive() {
  [ -n "$1" ] && _colektra_running "$1" && [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ]
}

# _colektra_end PIDFILE NAME: ends the process of PIDFILE (SIGTERM, up to 40 s) when it runs NAME.
_colektra_end() {
  local pid
  pid=$(cat "$1" 2>/dev/null || true)
  if _colektra_alive "$pid" "$2"; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 400); do
      _colektra_alive "$pid" "$2" || break
      sleep 0.1
    done
    if _colektra_alive "$pid" "$2"; then
      echo "colektra: $2 ($pid) did not end within 40 s" >&2
      return 1
    fi
  fi
  rm -f "$1"
}

# colektra_running FOLDER: the collector that colektra_start_detached started with FOLDER, or its httpd,
# runs.
colektra_running() {
  _colektra_alive "$(cat "$1/colektra.pid" 2>/dev/null || true)" qxs-colektra-ap ||
    _colektra_alive "$(cat "$1/httpd/httpd.pid" 2>/dev/null || true)" apache2
}

# colektra_stop FOLDER: stops the collector that colektra_start_detached started with FOLDER, and an httpd
# of FOLDER left behind by it.
colektra_stop() {
  _colektra_end "$1/colektra.pid" qxs-colektra-ap && _colektra_end "$1/httpd/httpd.pid" apache2
}

# colektra_start_detached FOLDER PORT: runs colektra_cmd in its own session (it outlives the caller, its pid
# in FOLDER/colektra.pid, its output in FOLDER/colektra.log) and waits until httpd accepts requests and the
# collector answers its fixed page, then warms it (colektra_warm); otherwise stops what it started and fails.
colektra_start_detached() {
  local folder=$1 port=$2 pidfile=$1/colektra.pid log=$1/colektra.log pid
  rm -f "$pidfile"
  # shellcheck disable=SC2016  # expanded by the inner shell: its own pid, then the command
  setsid bash -c 'echo $$ >"$0"; exec "$@"' "$pidfile" "${colektra_cmd[@]}" </dev/null >"$log" 2>&1 &
  for _ in $(seq 1 400); do
    if grep -q "^$(colektra_url "$port")" "$log" 2>/dev/null; then
      if _colektra_answers "$port"; then
        colektra_warm "$port" 32
        return 0
      fi
      echo "colektra: Apache started, but Colektra did not answer at $(colektra_url "$port")/" >&2
      tail -n 5 "$folder/httpd/error.log" >&2 2>/dev/null || true
      colektra_stop "$folder" || true
      return 1
    fi
    pid=$(cat "$pidfile" 2>/dev/null || true)
    if [ -n "$pid" ] && ! _colektra_running "$pid"; then break; fi
    sleep 0.1
  done
  echo "colektra: Apache did not start on port $port; see $log and $folder/httpd/error.log" >&2
  cat "$log" >&2
  colektra_stop "$folder" || true
  return 1
}
