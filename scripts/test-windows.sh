#!/usr/bin/env bash
# `make test-windows`: cross-compiles the plain C++ parts of the program (link
# with the Win32 port layer, blocks, files, the oscillogram export with PCRE2
# built by scripts/fetch-pcre2.sh, the application shell, the device engine)
# and their tests into static Windows console programs with MinGW-w64, and runs
# them under Wine.
#
# The Win32 port tests talk to the simulated device (qvsim, built natively)
# through a private Wine prefix in which COM7 and COM8 are symbolic links to
# qvsim's pseudo-terminals: COM7 answers, COM8 is a device that was stopped and
# never answers; COM17 is COM7's quiet line, which tells when that device is
# quiet (qvsim --quiet-line). No other COM port exists in that prefix; in
# particular none leads to a real serial port of this machine.
#
# With --bench (`make bench-windows`) it runs the benchmarks instead of the
# tests: the exchanges, also against a third simulated device on COM9 that
# paces its answers at 19200 baud, and a 4 MiB oscillogram from a fourth on
# COM10, captured through the port alone and then through the window.
#
# Installs what is missing (Debian packages), so a fresh clone needs nothing
# but this script. Environment: JOBS (parallel jobs), QV_WIN_BUILD (build
# folder, default build-win).
set -euo pipefail

mode=tests
case "${1:-}" in
  "") ;;
  --bench) mode=bench ;;
  *) echo "usage: $0 [--bench]" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
out=${QV_WIN_BUILD:-$root/build-win}
jobs=${JOBS:-$(nproc)}
device_com=7
silent_com=8
paced_com=9
osc_com=10
usb_com=11
quiet_com=17
# Longest time the benchmark, and each test program that sets no limit of
# its own, may run under Wine.
program_timeout=300

say() { echo "test-windows: $*"; }

# --- Packages -----------------------------------------------------------------
# Xvfb: Wine 8 creates windows only on an X server (the window tests).
"$root/scripts/install-packages.sh" cmake make g++ googletest g++-mingw-w64-x86-64 wine64 xvfb

. "$root/scripts/wine-session.sh"
find_wine

# --- Builds -------------------------------------------------------------------
# The simulated device, for this machine. Nothing of the window is needed.
(cd "$root" && cmake --preset windows-device -B "$out/native") >/dev/null
cmake --build "$out/native" --target qvsim -j "$jobs"
qvsim=$out/native/src/sim/qvsim

# PCRE2 for the oscillogram export, built for Windows from Debian's source.
JOBS=$jobs "$root/scripts/fetch-pcre2.sh" "$out/pcre2"

# The Windows programs: everything but the Qt window.
(cd "$root" && cmake --preset windows -B "$out/cross" -DQV_MINGW_DEPS="$out/pcre2/install") >/dev/null
cmake --build "$out/cross" -j "$jobs"

# --- X server and Wine prefix -----------------------------------------------------
# The window tests need an X server (Xvfb).
start_xvfb "$out/xvfb.txt"
dosdevices=$out/wine-prefix/dosdevices

# A server of our own, kept apart from our output and stopped on exit.
qvsim_pids=()
silent_pid=""
cleanup() {
  [ -n "$silent_pid" ] && kill -CONT "$silent_pid" 2>/dev/null || true
  for pid in "${qvsim_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${qvsim_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  "$wineserver" -k 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

start_wine_prefix "$out/wine-prefix"

# Only the links made below may stand for serial or parallel ports.
find "$dosdevices" -maxdepth 1 \( -iname 'com*' -o -iname 'lpt*' \) -exec rm -f {} +

# Starts qvsim with its port linked as COMn (further arguments are qvsim's
# options); its pid in served_pid.
served_pid=""
serve() {
  local n=$1 log=$out/qvsim-com$1.txt target
  shift
  rm -f "$log"
  "$qvsim" --quiet "$@" --link "$dosdevices/com$n" >"$log" 2>&1 </dev/null &
  served_pid=$!
  qvsim_pids+=("$served_pid")
  for _ in $(seq 100); do
    [ -L "$dosdevices/com$n" ] && [ -s "$log" ] && break
    sleep 0.1
  done
  target=$(readlink "$dosdevices/com$n" || true)
  if [[ ! "$target" =~ ^/dev/pts/[0-9]+$ ]]; then
    say "qvsim did not serve COM$n (link: '$target'):"
    cat "$log" >&2
    exit 1
  fi
}

# The device's quiet line (qvsim --quiet-line) lets the window tests keep
# step with it from their own process.
serve $device_com --quiet-line "$dosdevices/com$quiet_com"
serve $silent_com
silent_pid=$served_pid
# A stopped device holds its line open but never answers.
kill -STOP "$silent_pid"

for link in "$dosdevices"/com* "$dosdevices"/lpt*; do
  [ -L "$link" ] || continue
  case "$(readlink "$link")" in
    /dev/pts/*) ;;
    *) say "refusing to run: $link leads to $(readlink "$link")"; exit 1 ;;
  esac
done
say "COM$device_com -> $(readlink "$dosdevices/com$device_com") (simulated device)," \
  "COM$silent_com -> $(readlink "$dosdevices/com$silent_com") (silent)"

# --- Benchmark -------------------------------------------------------------------
if [ "$mode" = bench ]; then
  serve $paced_com --line-time
  say "COM$paced_com -> $(readlink "$dosdevices/com$paced_com") (simulated device, paced)"
  serve $usb_com --usb-adapter
  say "COM$usb_com -> $(readlink "$dosdevices/com$usb_com") (simulated device, USB adapter)"
  # A 4 MiB oscillogram 6 (six sections of sample lines), captured once
  # through the port alone by the exchange benchmark and once through the window.
  oscillogram=$out/bench-oscillogram-6.txt
  awk 'BEGIN { print "qv oscillogram 6"; sample = 0
    for (s = 1; s <= 6; s++) { printf "Correct %d of 6\r\n", s
      for (k = 0; k < 27960; k++) { sample++
        printf "%7d;%5d;%5d;%4d\n", sample, 870 + sample % 71, 990 + sample % 113, sample % 997 }
      print "End_Oscillog" } }' >"$oscillogram"
  serve $osc_com --osc-file 6 "$oscillogram"
  say "COM$osc_com -> $(readlink "$dosdevices/com$osc_com") (simulated device, $(stat -c %s "$oscillogram") bytes of oscillogram 6)"
  QV_BENCH_PORT=COM$device_com QV_BENCH_PACED_PORT=COM$paced_com QV_BENCH_USB_PORT=COM$usb_com \
    QV_BENCH_OSC_PORT=COM$osc_com \
    timeout "$program_timeout" "$wine" "$out/cross/bench/exchange_bench.exe" </dev/null
  QV_BENCH_OSC_PORT=COM$osc_com \
    timeout "$program_timeout" "$wine" "$out/cross/bench/osc_window_bench.exe" </dev/null
  timeout "$program_timeout" "$wine" "$out/cross/bench/startup_bench_win32.exe" </dev/null
  exit 0
fi

# --- Tests --------------------------------------------------------------------
export QV_TEST_DEVICE_PORT=COM$device_com
export QV_TEST_SILENT_PORT=COM$silent_com
export QV_TEST_DEVICE_QUIET_PORT=COM$quiet_com
status=0
ctest --test-dir "$out/cross" --output-on-failure --timeout "$program_timeout" -j "$jobs" || status=$?

# Say what was skipped, and fail if the port tests never reached a port.
log=$out/cross/Testing/Temporary/LastTest.log
if [ -f "$log" ]; then
  skipped=$(grep -h '^\[  SKIPPED \] [A-Za-z]' "$log" | sed 's/^\[  SKIPPED \] //; s/ (.*//' | sort -u)
  if [ -n "$skipped" ]; then
    say "skipped: $(echo $skipped)"
    grep -h -A1 ': Skipped$' "$log" | grep -v -e ': Skipped$' -e '^--$' | sort -u | sed 's/^/  because: /'
  fi
  if grep -q 'no test port mapped' "$log"; then
    say "the port tests did not see the ports of this run"
    status=1
  fi
fi
exit $status
