#!/usr/bin/env bash
# `make test-installer`: the installer that `make windows` makes, tried under
# Wine in a private prefix of its own (build-win/installer-prefix), as a user
# without administrator rights would:
#   - `msiexec /i … /qn` puts du-vozizir.exe, qvctl.exe and the guide, as
#     built, in %LOCALAPPDATA%\Programs\du-vozizir, and the Start-menu entries
#     for the program and the guide in the user's Start menu; the installer's
#     ProductVersion is the one the installed qvctl.exe reports;
#   - the installed program starts and shows its window;
#   - `msiexec /x … /qn` takes all of it away: the user's profile holds the
#     same files as before the install, and the registry key is gone.
#
# Builds what it tests (scripts/build-windows.sh) and installs what is missing
# (Debian packages), so a fresh clone needs nothing but this script.
# Environment: JOBS, QV_WIN_BUILD (default build-win), QV_WIN_DIST (default
# dist/windows), as for scripts/build-windows.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${QV_WIN_BUILD:-$root/build-win}
dist=${QV_WIN_DIST:-$root/dist/windows}
# Longest wait for the installed program's window, in tenths of a second.
window_wait=300

say() { echo "test-installer: $*"; }
fail() { say "FAILED: $*"; exit 1; }

# --- Packages and build ----------------------------------------------------------
# xwininfo (x11-utils) sees the window on the X server; msiinfo reads the .msi.
"$root/scripts/install-packages.sh" wine64 xvfb x11-utils msitools
"$root/scripts/build-windows.sh"
version=$(sed -n 's/^#define QV_VERSION "\(.*\)"$/\1/p' "$out/release/generated/qv_version.h")
msi=$dist/du-vozizir-$version-x64.msi
[ -f "$msi" ] || fail "no $msi after the build"

# --- Wine ------------------------------------------------------------------------
. "$root/scripts/wine-session.sh"
find_wine
start_xvfb "$out/xvfb-installer.txt"
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
# winemenubuilder would copy Start-menu entries to this machine's own menu.
start_wine_prefix "$out/installer-prefix" "winemenubuilder.exe=d"

# A Windows folder of the user (an environment variable's value) as a Unix path.
unix_folder() {
  local windows
  windows=$("$wine" cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r')
  "$wine" winepath -u "$windows" </dev/null 2>/dev/null | tr -d '\r'
}
profile=$(unix_folder USERPROFILE)
install_dir=$(unix_folder LOCALAPPDATA)/Programs/du-vozizir
start_menu=$(unix_folder APPDATA)/Microsoft/Windows/Start\ Menu/Programs
[ -d "$profile" ] || fail "no user profile folder ('$profile')"
msi_windows=$("$wine" winepath -w "$msi" </dev/null 2>/dev/null | tr -d '\r')

msiexec() { "$wine" msiexec "$@" </dev/null >/dev/null 2>&1; }
profile_files() { (cd "$profile" && find . -not -path './Temp/*' -not -path './AppData/Local/Temp/*' | sort); }
registry_key_exists() { "$wine" reg query 'HKCU\Software\du-vozizir' </dev/null >/dev/null 2>&1; }

# A run that failed half-way may have left it installed.
msiexec /x "$msi_windows" /qn || true
before=$(profile_files)

# --- Install ---------------------------------------------------------------------
msiexec /i "$msi_windows" /qn || fail "msiexec /i exited with $?"
for f in du-vozizir.exe qvctl.exe; do
  cmp -s "$dist/$f" "$install_dir/$f" || fail "$install_dir/$f is not the $f that was built"
done
cmp -s "$out/release/docs/guide.html" "$install_dir/guide.html" ||
  fail "$install_dir/guide.html is not the guide that was built"
for entry in "du-vozizir.lnk" "du-vozizir user guide.lnk"; do
  [ -f "$start_menu/$entry" ] || fail "no Start-menu entry $entry in $start_menu"
done
registry_key_exists || fail "no HKCU\\Software\\du-vozizir after the install"
say "installed in $install_dir, Start-menu entries in $start_menu"

product_version=$(msiinfo export "$msi" Property | awk -F'\t' '$1 == "ProductVersion" { print $2 }' | tr -d '\r')
qvctl_version=$("$wine" "$install_dir/qvctl.exe" --version </dev/null 2>/dev/null | tr -d '\r')
[[ "$qvctl_version" == *"$product_version"* ]] && [ "$product_version" = "$version" ] ||
  fail "versions differ: project $version, installer $product_version, qvctl '$qvctl_version'"
say "ProductVersion $product_version; the installed qvctl says '$qvctl_version'"

# --- The installed program shows its window ------------------------------------------
"$wine" "$install_dir/du-vozizir.exe" </dev/null >/dev/null 2>&1 &
program_pid=$!
shown=no
for ((i = 0; i < window_wait; i++)); do
  if xwininfo -root -tree 2>/dev/null | grep -qF '"du-vozizir"'; then shown=yes; break; fi
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
[ "$shown" = yes ] || fail "the installed du-vozizir.exe showed no window"
say "the installed program showed its window after $((i / 10)).$((i % 10)) s"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""
# Nothing of the prefix may hold a file open during the uninstall.
"$wineserver" -k
"$wineserver" -w

# --- Uninstall -------------------------------------------------------------------
msiexec /x "$msi_windows" /qn || fail "msiexec /x exited with $?"
[ ! -e "$install_dir" ] || fail "$install_dir is still there: $(ls -A "$install_dir")"
registry_key_exists && fail "HKCU\\Software\\du-vozizir is still there"
left=$(comm -13 <(echo "$before") <(profile_files))
[ -z "$left" ] || fail "the uninstall left in $profile: $(echo $left)"
say "uninstalled: no file of it left in the user's profile, no registry key"
