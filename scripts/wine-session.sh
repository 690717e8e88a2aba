# Sourced by the scripts that run Windows programs under Wine
# (scripts/test-windows.sh, scripts/test-installer.sh): the Wine loader, a
# private headless X server and a private Wine prefix. Needs wine64 and xvfb
# (the callers install them) and a function `say`.

# Sets wine and wineserver to this machine's 64-bit Wine.
find_wine() {
  wine=""
  local candidate
  for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine=$candidate; break; fi
  done
  [ -n "$wine" ] || { say "no Wine loader found"; exit 1; }
  wineserver=$(dirname "$wine")/wineserver
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver)
}

# Wine 8 creates windows only on an X server. Starts a private headless one
# (Xvfb) on a free display, big enough for the window at 144 DPI, and exports
# DISPLAY; its pid in xvfb_pid, its output in LOG. Start it before Wine's own
# processes, which keep the display they started with; the caller stops it.
start_xvfb() {
  local log=$1 n
  xvfb_pid=""
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp >"$log" 2>&1 </dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if kill -0 "$xvfb_pid" 2>/dev/null; then export DISPLAY=":$n"; break; fi
    xvfb_pid=""
  done
  [ -n "$xvfb_pid" ] || { say "could not start Xvfb"; cat "$log" >&2; exit 1; }
}

# Exports WINEPREFIX=PREFIX (created when missing) and the settings every run
# shares, and starts Wine's server and service processes. EXTRA_OVERRIDES
# (optional) adds DLL overrides in WINEDLLOVERRIDES' syntax.
start_wine_prefix() {
  export WINEPREFIX=$1
  export WINEARCH=win64
  export WINEDEBUG=-all
  # No Mono or Gecko installer dialogs; and no mount manager, which would map
  # COM1 to /dev/ttyS0 (and so on) every time Wine starts.
  export WINEDLLOVERRIDES="mscoree,mshtml=;mountmgr.sys=d${2:+;$2}"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "creating the Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot -i </dev/null >/dev/null 2>&1
    "$wineserver" -w
  fi
  "$wineserver" -p </dev/null >/dev/null 2>&1 || true
  # Wine's own service processes start with the first program and outlive it,
  # holding on to its output: a caller waiting for that output to end (ctest)
  # would wait until its time-out. Start them here, with nothing of ours to hold.
  "$wine" wineboot </dev/null >/dev/null 2>&1
}
