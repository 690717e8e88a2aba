#!/usr/bin/env bash
# `make windows`: the Windows program, cross-compiled here with MinGW-w64, in
# dist/windows: du-vozizir.exe (and qvctl.exe where the tree has it). Each is
# one statically linked file that loads nothing but Windows' own DLLs; the
# script checks that, the subsystem and the manifest before copying it.
#
# Installs what is missing (Debian packages) and builds PCRE2 from Debian's
# source package (scripts/fetch-pcre2.sh), so a fresh clone needs nothing but
# this script. Environment: JOBS (parallel jobs), QV_WIN_BUILD (build folder,
# default build-win, shared with `make test-windows`), QV_WIN_DIST (default
# dist/windows).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${QV_WIN_BUILD:-$root/build-win}
dist=${QV_WIN_DIST:-$root/dist/windows}
jobs=${JOBS:-$(nproc)}
prefix=x86_64-w64-mingw32

say() { echo "windows: $*"; }

# --- Packages -----------------------------------------------------------------
"$root/scripts/install-packages.sh" cmake make g++-mingw-w64-x86-64

# --- Build --------------------------------------------------------------------
JOBS=$jobs "$root/scripts/fetch-pcre2.sh" "$out/pcre2"

release=$out/release
(cd "$root" && cmake --preset windows-release -B "$release" -DQV_MINGW_DEPS="$out/pcre2/install") >/dev/null

# The programs this tree defines, and the kind of each.
known_targets=$(cmake --build "$release" --target help)
has_target() { grep -qx "\.\.\. $1" <<<"$known_targets"; }
programs=()
has_target du-vozizir || { say "this tree defines no Windows program du-vozizir"; exit 1; }
programs+=(du-vozizir:windows)
has_target qvctl && programs+=(qvctl:console)

targets=()
for p in "${programs[@]}"; do targets+=("${p%%:*}"); done
cmake --build "$release" -j "$jobs" --target "${targets[@]}"

# --- Check and hand out ---------------------------------------------------------
mkdir -p "$dist"
for p in "${programs[@]}"; do
  name=${p%%:*}
  exe=$(find "$release" -name "$name.exe" -type f -not -path '*/CMakeFiles/*' | head -n 1)
  [ -n "$exe" ] || { say "no $name.exe after the build"; exit 1; }
  manifest=OFF
  [ "$name" = du-vozizir ] && manifest=ON
  cmake -DOBJDUMP="$prefix-objdump" -DPROGRAM="$exe" -DSUBSYSTEM="${p#*:}" -DMANIFEST=$manifest \
    -P "$root/cmake/mingw-check-program.cmake"
  "$prefix-strip" -o "$dist/$name.exe" "$exe"
  say "$dist/$name.exe ($(stat -c %s "$dist/$name.exe") bytes)"
done
