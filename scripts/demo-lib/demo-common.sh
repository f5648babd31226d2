# shellcheck shell=bash disable=SC2034  # the sourcing scripts use these variables
# Shared pieces of scripts/demo and scripts/screenshot: build the board, serve a
# generated flight-log day over SFTP, add a file every minute, provision a
# working folder. Sourced, not run; the caller sets "set -euo pipefail".

DEMO_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# TAVOREN_BUILD_DIR picks another build folder (configured without the preset).
DEMO_BUILD=${TAVOREN_BUILD_DIR:-$DEMO_REPO/build/default}
DEMO_BOARD="$DEMO_BUILD/app/tavoren"
DEMO_SETTINGS_TOOL="$DEMO_BUILD/tools/tavoren-settings"
DEMO_GENERATOR="$DEMO_REPO/scripts/demo-lib/demo_day.py"
DEMO_SERVER_SCRIPT="$DEMO_REPO/tests/servers/sftp_server.py"
DEMO_USER=flugbuch
DEMO_UPDATE_SECONDS=${TAVOREN_DEMO_UPDATE_SECONDS:-60}

demo_state=""
demo_root=""
demo_server_pid=""
demo_updates_pid=""
demo_port=""
demo_password=""

demo_configure_and_build() {
  if [ -n "${TAVOREN_BUILD_DIR:-}" ]; then
    cmake -S "$DEMO_REPO" -B "$DEMO_BUILD" -G Ninja >/dev/null
  else
    (cd "$DEMO_REPO" && cmake --preset default >/dev/null)
  fi
  cmake --build "$DEMO_BUILD" -j "$(nproc)" --target tavoren tavoren-settings
}

# Generates today's day into a fresh server root and serves it on 127.0.0.1.
demo_start_server() {
  demo_state=$(mktemp -d /tmp/tavoren-demo.XXXXXX)
  demo_root="$demo_state/root"
  mkdir "$demo_root"
  /usr/bin/python3 "$DEMO_GENERATOR" --root "$demo_root"
  demo_password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  local log="$demo_state/server.log"
  : >"$log"
  # The server ends when its stdin closes; the coprocess pipe stays open for
  # as long as this shell lives, so even a killed demo cannot leave it behind.
  coproc DEMO_SERVER {
    PYTHONUNBUFFERED=1 exec /usr/bin/python3 "$DEMO_SERVER_SCRIPT" --root "$demo_root" \
      --user "$DEMO_USER" --password "$demo_password" --port 0 --chroot \
      --fingerprint-out "$demo_state/server-key" >"$log" 2>&1
  }
  demo_server_pid=${DEMO_SERVER_PID:?}
  local waited=0
  while [ -z "$demo_port" ]; do
    demo_port=$(sed -n 's/^PORT \([0-9][0-9]*\)$/\1/p' "$log" | head -n 1 || true)
    if [ -n "$demo_port" ]; then break; fi
    if ! kill -0 "$demo_server_pid" 2>/dev/null || [ "$waited" -ge 150 ]; then
      echo "Der Demo-Server ist nicht gestartet / the demo server did not start:" >&2
      cat "$log" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  echo "SFTP-Demo-Server: 127.0.0.1:$demo_port, Wurzel $demo_root"
}

# Adds follow-up file 1, 2, ... to today's folder at a fixed period.
demo_start_updates() {
  (
    sleeper=""
    trap 'if [ -n "$sleeper" ]; then kill "$sleeper" 2>/dev/null; fi; exit 0' TERM
    k=1
    # Also ends when the demo shell is gone (killed without its traps).
    while kill -0 "$$" 2>/dev/null; do
      sleep "$DEMO_UPDATE_SECONDS" &
      sleeper=$!
      wait "$sleeper"
      /usr/bin/python3 "$DEMO_GENERATOR" --root "$demo_root" --update "$k" || true
      k=$((k + 1))
    done
  ) &
  demo_updates_pid=$!
}

# Writes the connection to the demo server into the working folder $1, with
# the host key the server made at its start, so that even the first fetch is checked.
demo_provision() {
  local work=$1
  mkdir -p "$work"
  printf '%s\n' "$demo_password" |
    "$DEMO_SETTINGS_TOOL" --dir "$work" set --server 127.0.0.1 --user "$DEMO_USER" \
      --port "$demo_port" --verzeichnis / --modus sftp --intervall 1 --kiosk ja \
      --serverschluessel "$(cat "$demo_state/server-key")" --password-stdin
}

demo_stop_all() {
  if [ -n "$demo_updates_pid" ]; then
    kill "$demo_updates_pid" 2>/dev/null || true
    wait "$demo_updates_pid" 2>/dev/null || true
    demo_updates_pid=""
  fi
  if [ -n "$demo_server_pid" ]; then
    kill "$demo_server_pid" 2>/dev/null || true
    wait "$demo_server_pid" 2>/dev/null || true
    demo_server_pid=""
  fi
  if [ -n "$demo_state" ]; then
    rm -rf "$demo_state"
    demo_state=""
    demo_root=""
  fi
}
