# shellcheck shell=bash
# Steps shared by scripts/run and scripts/run-collector (sourced, not run): the build of the programs and the
# collector Colektra behind Apache httpd (mod_fcgid, deploy/colektra.conf) on 127.0.0.1. Expects $top, the
# repository's folder.
# shellcheck disable=SC2154  # $top is the caller's

# qxs_build FOLDER TYPE TARGET...: configures FOLDER with CMAKE_BUILD_TYPE=TYPE and builds the targets;
# shows the build's output only when it fails.
qxs_build() {
  local build=$1 type=$2 output
  shift 2
  if ! output=$(cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" 2>&1 &&
    cmake --build "$build" --parallel "$(nproc)" --target "$@" 2>&1); then
    printf '%s\n' "$output" >&2
    return 1
  fi
}

# firebird_lock_folder LOCK: the Firebird lock folder that every process opening one embedded database must
# share (two lock folders on one file corrupt it), made before anything opens the database and exported as
# FIREBIRD_LOCK for this shell's programs. As root, Apache serves as www-data: the folder is opened to the
# group www-data and keeps that group for the lock files that any of the processes creates.
firebird_lock_folder() {
  mkdir -p "$1"
  if [ "$(id -u)" -eq 0 ]; then
    chgrp -R www-data "$1"
    chmod 2770 "$1"
    find "$1" -type f -exec chmod g+rw {} +
  fi
  export FIREBIRD_LOCK=$1
}

# colektra_prepare FOLDER DATABASE: the collector's folder (web/ with Colektra.ini and the collector's logs,
# settings/, httpd/ with Apache's configuration and logs) and its Colektra.ini on the embedded DATABASE
# (written once: an operator may edit it). As root, web/ and settings/ become www-data's, DATABASE is opened
# to the group www-data, and the rest (pid files among it) stays root's.
colektra_prepare() {
  local folder=$1 database=$2
  mkdir -p "$folder/web" "$folder/httpd" "$folder/settings"
  if [ ! -e "$folder/web/Colektra.ini" ]; then
    printf '[CONEXAO]\r\nTIPO=FIREBIRD\r\nBANCO=%s\r\nUSUARIO=SYSDBA\r\nGRAVA_XML=S\r\nIPS_PERMITIDOS=\r\n' \
      "$database" >"$folder/web/Colektra.ini"
    chmod 0600 "$folder/web/Colektra.ini"
  fi
  if [ "$(id -u)" -eq 0 ]; then
    chown -R www-data:www-data "$folder/web" "$folder/settings"
    chmod 0755 "$top/var" "$folder"
    chgrp www-data "$database"
    chmod 0660 "$database"
  fi
}

# colektra_command FOLDER PORT BIN LOCK: sets the array colektra_cmd, the command that runs httpd serving
# the program Colektra of BIN with the collector's folder FOLDER and the Firebird lock folder LOCK, until
# SIGTERM or SIGINT.
colektra_command() {
  local folder=$1 port=$2 bin=$3 lock=$4
  if [ "$(id -u)" -eq 0 ]; then _colektra_reachable "$folder" "$bin" || return 1; fi
  colektra_cmd=("$bin/qxs-colektra-apache" --folder "$folder/httpd" --port "$port" --colektra-dir "$bin"
    --snippet "$top/deploy/colektra.conf" --module-dir "$folder/web"
    --env "FIREBIRD_LOCK=$lock" --env "QXS_SETTINGS_ROOT=$folder/settings")
  if [ "$(id -u)" -eq 0 ]; then colektra_cmd+=(--user www-data --group www-data); fi
}

# _colektra_reachable FOLDER BIN: as root, Apache and Colektra serve as www-data, which must reach the
# program, the Apache snippet and the collector's folder: a checkout under a private folder (/root, say)
# is out of its reach.
_colektra_reachable() {
  local path
  for path in "$2/Colektra" "$top/deploy/colektra.conf" "$1/web/Colektra.ini"; do
    if ! runuser -u www-data -- test -r "$path"; then
      echo "colektra: o Apache serve como www-data, que não alcança $path;" \
        "ponha o repositório numa pasta que www-data possa ler (por exemplo em /opt ou /srv)" >&2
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
      echo "colektra: $2 ($pid) não terminou em 40 s" >&2
      return 1
    fi
  fi
  rm -f "$1"
}

# colektra_stop FOLDER: stops the collector that colektra_start_detached started with FOLDER, and an httpd
# of FOLDER left behind by it.
colektra_stop() {
  _colektra_end "$1/colektra.pid" qxs-colektra-ap && _colektra_end "$1/httpd/httpd.pid" apache2
}

# colektra_start_detached FOLDER PORT: runs colektra_cmd in its own session (it outlives the caller, its pid
# in FOLDER/colektra.pid, its output in FOLDER/colektra.log) and waits until httpd accepts requests and the
# collector answers its fixed page; otherwise stops what it started and fails.
colektra_start_detached() {
  local folder=$1 port=$2 pidfile=$1/colektra.pid log=$1/colektra.log pid
  rm -f "$pidfile"
  # shellcheck disable=SC2016  # expanded by the inner shell: its own pid, then the command
  setsid bash -c 'echo $$ >"$0"; exec "$@"' "$pidfile" "${colektra_cmd[@]}" </dev/null >"$log" 2>&1 &
  for _ in $(seq 1 400); do
    if grep -q "^$(colektra_url "$port")" "$log" 2>/dev/null; then
      if _colektra_answers "$port"; then return 0; fi
      echo "colektra: o Apache iniciou, mas o Colektra não respondeu em $(colektra_url "$port")/" >&2
      tail -n 5 "$folder/httpd/error.log" >&2 2>/dev/null || true
      colektra_stop "$folder" || true
      return 1
    fi
    pid=$(cat "$pidfile" 2>/dev/null || true)
    if [ -n "$pid" ] && ! _colektra_running "$pid"; then break; fi
    sleep 0.1
  done
  echo "colektra: o Apache não iniciou na porta $port; veja $log e $folder/httpd/error.log" >&2
  cat "$log" >&2
  colektra_stop "$folder" || true
  return 1
}
