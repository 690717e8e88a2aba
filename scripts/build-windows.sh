#!/usr/bin/env bash
# `make windows`: the Windows program, cross-compiled here with MinGW-w64, in
# dist/windows: du-vozizir.exe (and qvctl.exe where the tree has it). Each is
# one statically linked file that loads nothing but Windows' own DLLs; the
# script checks that, the subsystem and the manifest before copying it.
# With both programs it also makes, in the same folder:
#   du-vozizir-VERSION-x64.msi  a per-user installer (packaging/windows), built
#                               with wixl: no administrator rights, files under
#                               %LOCALAPPDATA%\Programs\du-vozizir, Start-menu
#                               entries for the program (with its icon) and the
#                               guide, qvctl.exe beside the program
#   du-vozizir-VERSION-x64.zip  the same three files to run from anywhere
# VERSION is project()'s, as in the programs' version information.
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
# wixl makes the installer; rsvg-convert and icotool its icon; zip the archive.
"$root/scripts/install-packages.sh" cmake make g++-mingw-w64-x86-64 wixl librsvg2-bin icoutils zip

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

# --- Installer and archive --------------------------------------------------------
[ ${#programs[@]} -eq 2 ] || { say "no qvctl.exe: neither installer nor archive"; exit 0; }
version=$(sed -n 's/^#define QV_VERSION "\(.*\)"$/\1/p' "$release/generated/qv_version.h")
[ -n "$version" ] || { say "no version in $release/generated/qv_version.h"; exit 1; }
stage=$out/package
rm -rf "$stage"
mkdir -p "$stage"
cp "$dist/du-vozizir.exe" "$dist/qvctl.exe" "$stage/"
# The guide as the program carries it: the copy with the version in it.
cp "$release/docs/guide.html" "$stage/guide.html"

# The Start-menu icon, drawn from the one of the Linux desktop entry.
sizes=(16 24 32 48)
pngs=()
for s in "${sizes[@]}" 256; do
  rsvg-convert -w "$s" -h "$s" "$root/src/app/gui/du-vozizir.svg" -o "$stage/icon-$s.png"
  pngs+=("$stage/icon-$s.png")
done
# 256 px stays PNG inside the .ico (-r), as Windows expects; the others are bitmaps.
icotool -c -o "$stage/du-vozizir.ico" "${pngs[@]:0:${#sizes[@]}}" -r "$stage/icon-256.png"

# One ProductCode per version: a SHA-1 of the UpgradeCode and the version,
# laid out as a name-based (version 5) UUID. A rebuild of the same version is the same product to Windows
# Installer, not a second one over the same files; a new version is a new
# product, which replaces the old one through the UpgradeCode.
name_uuid() {
  local h
  h=$(printf '%s' "$1" | sha1sum | cut -c1-32)
  h=${h:0:12}5${h:13:3}$(printf '%x' $(( (0x${h:16:1} & 0x3) | 0x8 )))${h:17:15}
  echo "${h:0:8}-${h:8:4}-${h:12:4}-${h:16:4}-${h:20:12}" | tr a-f A-F
}
upgrade_code=$(sed -n 's/.*UpgradeCode="\([^"]*\)".*/\1/p' "$root/packaging/windows/du-vozizir.wxs")
product_code=$(name_uuid "$upgrade_code du-vozizir $version x64")

msi=$dist/du-vozizir-$version-x64.msi
# wixl finds the files named in the .wxs in the folder it runs in.
(cd "$stage" && wixl -a x64 -D Version="$version" -D ProductCode="$product_code" -D IconFile=du-vozizir.ico \
  -o "$msi" "$root/packaging/windows/du-vozizir.wxs")
say "$msi ($(stat -c %s "$msi") bytes)"

zip=$dist/du-vozizir-$version-x64.zip
rm -f "$zip"
(cd "$stage" && zip -q -X "$zip" du-vozizir.exe qvctl.exe guide.html)
say "$zip ($(stat -c %s "$zip") bytes)"
