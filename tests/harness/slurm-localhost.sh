#!/usr/bin/env bash
# A single-node SLURM cluster on this machine, and a small batch through
# tools/anymaxsat-batch --slurm on it. Needs root (it installs packages and
# starts daemons).
#
#   bash tests/harness/slurm-localhost.sh start   install (Debian packages slurm-wlm
#                                                 and munge), configure, start munged,
#                                                 slurmctld and slurmd; prints the
#                                                 SLURM_CONF line for the clients
#   bash tests/harness/slurm-localhost.sh test    start, then submit a batch of small
#                                                 instances (stand-in solver, both
#                                                 output forms) and check its rows;
#                                                 stops the daemons it started itself
#   bash tests/harness/slurm-localhost.sh stop    stop the daemons started from here
#
# Everything of the cluster lives in $ANYMAXSAT_SLURM_DIR (default
# /var/tmp/anymaxsat-slurm): its slurm.conf (the clients find it through
# SLURM_CONF, /etc/slurm stays untouched), state, spool, logs and pid files.
# The daemons listen on localhost only, on ports 6917 (slurmctld) and 6918
# (slurmd), away from a real cluster's 6817/6818. Daemons left running from an
# earlier start are used again when they answer, and restarted when they do not
# or when the configuration changed. munged uses the system's socket; one
# already running is used as it is.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
DIR=${ANYMAXSAT_SLURM_DIR:-/var/tmp/anymaxsat-slurm}
CONF=$DIR/slurm.conf
export SLURM_CONF=$CONF
NODE=localhost

say() { echo "slurm-localhost: $*"; }
fail() { echo "slurm-localhost: FAIL: $*" >&2; exit 1; }

alive() {   # alive PIDFILE: the process of the pid file runs
  [ -s "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null
}

stop_pidfile() {   # stop_pidfile PIDFILE NAME: SIGTERM, then SIGKILL after 10 s
  local pid
  alive "$1" || { rm -f "$1"; return 0; }
  pid=$(cat "$1")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$1"
  say "stopped $2 (pid $pid)"
}

daemon() {   # daemon COMMAND...: in a session of its own, holding none of our output
  setsid "$@" </dev/null >/dev/null 2>&1
}

install_packages() {
  local missing=""
  for package in slurm-wlm munge; do
    dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
  done
  if [ -n "$missing" ]; then
    say "installing$missing"
    apt-get update -qq
    # The packages' own service start-up is not wanted (it would leave daemons
    # outside this script's control): the daemons start below. A policy-rc.d
    # that refuses every start does that for the time of the install.
    local policy=/usr/sbin/policy-rc.d own_policy=0
    if [ ! -e "$policy" ]; then
      printf '#!/bin/sh\nexit 101\n' > "$policy"
      chmod +x "$policy"
      own_policy=1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null || {
      [ $own_policy = 0 ] || rm -f "$policy"; fail "apt-get install$missing failed"; }
    [ $own_policy = 0 ] || rm -f "$policy"
  fi
}

munge_works() { munge -n 2>/dev/null | unmunge >/dev/null 2>&1; }

start_munge() {
  if munge_works; then return 0; fi
  install -d -o munge -g munge -m 0755 /run/munge
  install -d -o munge -g munge -m 0700 /var/lib/munge /var/log/munge
  install -d -o munge -g munge -m 0700 /etc/munge
  if [ ! -s /etc/munge/munge.key ]; then
    dd if=/dev/urandom of=/etc/munge/munge.key bs=1024 count=1 status=none
  fi
  chown munge:munge /etc/munge/munge.key
  chmod 0400 /etc/munge/munge.key
  # A pid file of a munged that died keeps a new one from starting.
  rm -f /run/munge/munged.pid /run/munge/munge.socket.2 /run/munge/munge.socket.2.lock
  daemon runuser -u munge -- /usr/sbin/munged
  for _ in $(seq 50); do munge_works && break; sleep 0.1; done
  munge_works || fail "munged does not answer (see /var/log/munge/munged.log)"
  touch "$DIR/started-munged"
  say "started munged"
}

write_conf() {
  # The node's processors and memory as slurmd itself detects them, so that
  # it never finds the configuration larger than the machine and drains.
  local hardware memory
  hardware=$(slurmd -C | head -1 | sed -e 's/^NodeName=[^ ]* //')
  memory=$(echo "$hardware" | sed -n 's/.*RealMemory=\([0-9]*\).*/\1/p')
  hardware=$(echo "$hardware" | sed -e "s/RealMemory=[0-9]*/RealMemory=$((memory * 9 / 10))/")
  cat > "$CONF.new" <<EOF
# Single-node SLURM on localhost for the batch tool's test (tests/harness/slurm-localhost.sh).
ClusterName=anymaxsat-local
SlurmctldHost=$NODE(127.0.0.1)
SlurmctldPort=6917
SlurmdPort=6918
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
StateSaveLocation=$DIR/state
SlurmdSpoolDir=$DIR/spool
SlurmctldPidFile=$DIR/slurmctld.pid
SlurmdPidFile=$DIR/slurmd.pid
SlurmctldLogFile=$DIR/slurmctld.log
SlurmdLogFile=$DIR/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
DefMemPerCPU=1000
MpiDefault=none
ReturnToService=2
KillWait=5
MinJobAge=60
NodeName=$NODE NodeAddr=127.0.0.1 $hardware State=UNKNOWN
PartitionName=local Nodes=$NODE Default=YES MaxTime=INFINITE State=UP
EOF
  if [ -f "$CONF" ] && cmp -s "$CONF" "$CONF.new"; then
    rm "$CONF.new"
  else
    # A new configuration: daemons of the old one start again.
    stop_pidfile "$DIR/slurmd.pid" slurmd
    stop_pidfile "$DIR/slurmctld.pid" slurmctld
    mv "$CONF.new" "$CONF"
  fi
}

node_state() { sinfo -h -n "$NODE" -o %T 2>/dev/null | head -1; }

start_slurm() {
  if ! alive "$DIR/slurmctld.pid" || ! scontrol ping 2>/dev/null | grep -q UP; then
    stop_pidfile "$DIR/slurmctld.pid" slurmctld
    # -c: a cold start, without the jobs of an earlier run.
    daemon slurmctld -c -f "$CONF"
    say "started slurmctld"
  fi
  for _ in $(seq 150); do scontrol ping 2>/dev/null | grep -q UP && break; sleep 0.2; done
  scontrol ping 2>/dev/null | grep -q UP || fail "slurmctld does not answer (see $DIR/slurmctld.log)"
  if ! alive "$DIR/slurmd.pid" || ! timeout 10 scontrol show slurmd >/dev/null 2>&1; then
    stop_pidfile "$DIR/slurmd.pid" slurmd
    daemon slurmd -f "$CONF" -N "$NODE"
    say "started slurmd"
  fi
  local state=""
  for _ in $(seq 300); do
    state=$(node_state)
    # A trailing * means that slurmd does not answer.
    case "$state" in
      *\*) ;;
      idle|mixed|allocated) break ;;
      down*|drain*|fail*) scontrol update nodename="$NODE" state=resume 2>/dev/null || true ;;
    esac
    sleep 0.2
  done
  case "$state" in
    idle|mixed|allocated) ;;
    *) fail "node $NODE is '$state' (see $DIR/slurmd.log and $DIR/slurmctld.log)" ;;
  esac
}

start() {
  [ "$(id -u)" = 0 ] || fail "needs root"
  install_packages
  mkdir -p "$DIR/state" "$DIR/spool"
  start_munge
  write_conf
  start_slurm
  say "up: node $NODE $(node_state); clients need: export SLURM_CONF=$CONF"
}

stop() {
  stop_pidfile "$DIR/slurmd.pid" slurmd
  stop_pidfile "$DIR/slurmctld.pid" slurmctld
  if [ -e "$DIR/started-munged" ]; then
    stop_pidfile /run/munge/munged.pid munged
    rm -f "$DIR/started-munged"
  fi
}

check_batch() {   # check_batch CSV OPTIONS: rows of the stand-in's batch
  python3 - "$1" "$2" <<'EOF'
import sys
sys.path.insert(0, "tools")
import batchruns, bruteforce, wcnfformat
rows = batchruns.read_runs(sys.argv[1])
mse = sys.argv[2] == "-mse"
assert len(rows) == 6, f"{len(rows)} rows, 6 expected"
for row in rows:
    optimum = bruteforce.solve(wcnfformat.read_instance(row["file"]))[0]
    expected = ("ok", optimum) if optimum is not None else ("nosolution", None)
    assert (row["status"], row["cost"]) == expected, (row, expected)
    assert row["host"], row
    if mse and optimum is not None:
        assert len(batchruns.read_trace(row["trace"])) == 3, row
print(f"slurm-localhost: {len(rows)} rows checked ({'-mse' if mse else 'single-result'} form)")
EOF
}

test_batch() {
  before_ctld=0 before_d=0 work=""
  alive "$DIR/slurmctld.pid" && before_ctld=1
  alive "$DIR/slurmd.pid" && before_d=1
  start
  work=$(mktemp -d)
  # Stop what this run started, whatever happens below.
  trap 'rm -rf "$work"; [ $before_d = 1 ] || stop_pidfile "$DIR/slurmd.pid" slurmd;
        [ $before_ctld = 1 ] || stop_pidfile "$DIR/slurmctld.pid" slurmctld;
        if [ $before_ctld = 0 ] && [ -e "$DIR/started-munged" ]; then
          stop_pidfile /run/munge/munged.pid munged; rm -f "$DIR/started-munged"; fi' EXIT
  python3 tools/wcnf-gen --seed 40 --size tiny --count 6 --dir "$work/inst" >/dev/null
  local started=$SECONDS
  for options in "" "-mse"; do
    local name=plain
    [ -n "$options" ] && name=mse
    FAKE_STEP=0.1 timeout 300 python3 tools/anymaxsat-batch --slurm --solver "$ROOT/tests/harness/fake_batch_solver.py" \
        --options "$options" --timeout 5 --out "$work/$name.csv" "$work/inst" \
      || fail "the $name batch ended with status $?"
    check_batch "$work/$name.csv" "$options"
  done
  say "passed in $((SECONDS - started)) s after start-up"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  test) test_batch ;;
  *) echo "usage: $0 start|test|stop" >&2; exit 2 ;;
esac
