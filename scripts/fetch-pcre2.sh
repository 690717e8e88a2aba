#!/usr/bin/env bash
# PCRE2 for the Windows build: Debian ships no MinGW-w64 build of it, so this
# fetches Debian's own source package of it and builds the 8-bit library
# statically with the MinGW-w64 toolchain (JIT on).
#
#   scripts/fetch-pcre2.sh DIR
#
# Everything lands under DIR (the Windows build tree): the download, the
# unpacked source, its build and the installed library in DIR/install, which the
# cross build finds through CMAKE_FIND_ROOT_PATH (see
# cmake/mingw-w64-x86_64.cmake). Nothing of it belongs in the repository.
#
# The machine's apt configuration is left alone: the source index is read with
# a sources list, state and cache of our own (apt's -o options), naming the
# same archive and suite the machine installs its packages from. apt checks the
# download against that signed index. Run again, it does nothing once the
# library is there.
set -euo pipefail

want_version=10.42
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: fetch-pcre2.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
install=$dir/install
stamp=$install/.pcre2-$want_version

say() { echo "fetch-pcre2: $*"; }

[ -f "$stamp" ] && exit 0

# --- The archive the machine uses -------------------------------------------
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || { say "cannot tell the Debian release from /etc/os-release"; exit 1; }

# Prints "URI SIGNED-BY" of the machine's entry for the release's own suite,
# from one-line lists and deb822 .sources files alike.
machine_archive() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v suite="$codename" '
      $1 == "deb" || $1 == "deb-src" {
        signed = "-"; i = 2
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /signed-by=/) { signed = $i; sub(/.*signed-by=/, "", signed); sub(/\]$/, "", signed) }
            if ($i ~ /\]$/) { i++; break }
          }
        }
        if ($(i + 1) == suite) { print $i, signed; exit }
      }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v suite="$codename" -v RS='' '
      {
        uri = ""; suites = ""; signed = "-"; enabled = 1
        n = split($0, lines, "\n")
        for (l = 1; l <= n; l++) {
          line = lines[l]
          if (line ~ /^URIs:/) { sub(/^URIs:[ \t]*/, "", line); split(line, u, " "); uri = u[1] }
          if (line ~ /^Suites:/) { sub(/^Suites:[ \t]*/, "", line); suites = " " line " " }
          if (line ~ /^Signed-By:/) { sub(/^Signed-By:[ \t]*/, "", line); signed = line }
          if (line ~ /^Enabled:[ \t]*no/) enabled = 0
        }
        if (enabled && uri != "" && index(suites, " " suite " ")) { print uri, signed; exit }
      }' "$f"
  done
}

read -r mirror signed_by < <(machine_archive | head -n 1) || true
if [ -z "${mirror:-}" ]; then
  mirror=http://deb.debian.org/debian
  signed_by=-
  say "no entry for $codename in the machine's apt sources; using $mirror"
fi
options=""
[ "$signed_by" != "-" ] && [ -f "$signed_by" ] && options="[signed-by=$signed_by] "

# --- Download -------------------------------------------------------------------
apt_dir=$dir/apt
download=$dir/download
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$download"
echo "deb-src ${options}${mirror} ${codename} main" >"$apt_dir/sources.list"
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  # The download folder is ours (root's); apt's unprivileged user cannot write it.
  -o APT::Sandbox::User=root
)

dsc=$(find "$download" -maxdepth 1 -name 'pcre2_*.dsc' | head -n 1)
if [ -z "$dsc" ]; then
  say "fetching Debian's pcre2 source package ($mirror $codename)"
  apt-get "${apt_options[@]}" -qq update
  (cd "$download" && apt-get "${apt_options[@]}" -qq source --download-only pcre2 >/dev/null)
  dsc=$(find "$download" -maxdepth 1 -name 'pcre2_*.dsc' | head -n 1)
  [ -n "$dsc" ] || { say "apt-get source pcre2 brought no .dsc"; exit 1; }
fi

# --- Version -------------------------------------------------------------------
# The program is built and tested against one release; another one is a
# decision to take, not something to slip in.
package_version=$(sed -n 's/^Version: //p' "$dsc")
upstream=${package_version%-*}
upstream=${upstream#*:}
if [ "$upstream" != "$want_version" ]; then
  say "Debian's pcre2 source is $package_version; this build expects $want_version"
  exit 1
fi
tarball=$download/pcre2_$upstream.orig.tar.gz
[ -f "$tarball" ] || { say "missing $tarball"; exit 1; }

source=$dir/source
rm -rf "$source"
mkdir -p "$source"
tar -xzf "$tarball" -C "$source" --strip-components=1
header_version=$(awk '/#define PCRE2_MAJOR/ {ma = $3} /#define PCRE2_MINOR/ {mi = $3} END {print ma "." mi}' \
  "$source/src/pcre2.h.generic")
if [ "$header_version" != "$want_version" ]; then
  say "the unpacked source says PCRE2 $header_version, not $want_version"
  exit 1
fi

# --- Build ---------------------------------------------------------------------
say "building PCRE2 $header_version (8-bit, static, JIT) for Windows"
build=$dir/build
rm -rf "$build" "$install"
cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$install" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DPCRE2_BUILD_PCRE2_8=ON \
  -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_JIT=ON \
  -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_BUILD_TESTS=OFF -DPCRE2_BUILD_PCRE2GREP=OFF \
  -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBEDIT=OFF \
  -DPCRE2_SUPPORT_LIBREADLINE=OFF >"$dir/configure.log" 2>&1 \
  || { cat "$dir/configure.log" >&2; exit 1; }
cmake --build "$build" -j "${JOBS:-$(nproc)}" >"$dir/build.log" 2>&1 \
  || { cat "$dir/build.log" >&2; exit 1; }
cmake --install "$build" >/dev/null
[ -f "$install/lib/libpcre2-8.a" ] || { say "no libpcre2-8.a after the build"; exit 1; }
echo "$package_version" >"$stamp"
say "PCRE2 $package_version in $install"
