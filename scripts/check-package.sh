#!/usr/bin/env bash
# Checks the built packages (du-vozizir, du-vozizir-sim) with lintian,
# installs them with apt on this machine, runs the programs from their installed place, removes the packages
# again and checks that nothing is left behind: the same files under /usr,
# /etc, /opt and /var/lib/dpkg, and the same installed packages (dependencies
# that apt had to add are removed again). Needs root; run by `make
# check-package` and by CI after the tests, never inside ctest (it holds the
# package lock).
set -euo pipefail
dir="${1:-build-package/packages}"
[ "$(id -u)" -eq 0 ] || { echo "check-package: run as root (it installs packages)" >&2; exit 1; }
shopt -s nullglob
main=("$dir"/du-vozizir_*.deb)
sim=("$dir"/du-vozizir-sim_*.deb)
[ ${#main[@]} -eq 1 ] && [ ${#sim[@]} -eq 1 ] ||
  { echo "check-package: expected one du-vozizir and one du-vozizir-sim .deb in $dir" >&2; exit 1; }
if dpkg -s du-vozizir >/dev/null 2>&1 || dpkg -s du-vozizir-sim >/dev/null 2>&1; then
  echo "check-package: du-vozizir is already installed here; remove it first" >&2
  exit 1
fi

# lintian: no error and no warning on either package.
"$(dirname "$0")/install-packages.sh" lintian
lintian --fail-on error,warning "${main[0]}" "${sim[0]}" ||
  { echo "check-package: lintian found errors or warnings" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Caches that the system's own triggers rebuild for every package.
snapshot() {
  find /usr /etc /opt /var/lib/dpkg -xdev \
    -path /var/lib/dpkg/triggers -prune -o \
    -path /var/lib/dpkg/updates -prune -o \
    -name '*-old' -prune -o \
    -name 'mimeinfo.cache' -prune -o -name 'icon-theme.cache' -prune -o \
    -print 2>/dev/null | sort
}
packages() { dpkg-query -W -f '${Package}:${Architecture} ${db:Status-Abbrev}\n' | awk '$2 ~ /^ii/ {print $1}' | sort; }

snapshot >"$work/files-before"
packages >"$work/packages-before"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "$(realpath "${main[0]}")" "$(realpath "${sim[0]}")"

status=0
run() {
  echo "+ $*"
  if ! "$@"; then
    echo "check-package: '$*' failed" >&2
    status=1
  fi
}
# Every program says the version the package has.
version=$(dpkg-query -W -f '${Version}' du-vozizir)
for program in du-vozizir du-vozizir-demo qvsim qvctl; do
  run test "$("/usr/bin/$program" --version)" = "$program $version"
done
run /usr/bin/qvctl ports
run test -f /usr/share/doc/du-vozizir/guide.html
run grep -q "version $version" /usr/share/doc/du-vozizir/guide.html
run test -f /usr/share/applications/du-vozizir.desktop
run test -f /usr/share/icons/hicolor/scalable/apps/du-vozizir.svg
for page in du-vozizir qvctl qvsim du-vozizir-demo; do
  run test -f "/usr/share/man/man1/$page.1.gz"
done
run test -f /usr/share/bash-completion/completions/qvctl
for program in /usr/bin/du-vozizir /usr/bin/qvsim; do
  if file "$program" | grep -q 'not stripped'; then
    echo "check-package: $program is not stripped" >&2
    status=1
  fi
done

apt-get purge -y -q du-vozizir-sim du-vozizir
packages >"$work/packages-after"
added=$(comm -13 "$work/packages-before" "$work/packages-after")
if [ -n "$added" ]; then
  echo "Removing the dependencies apt added: $added"
  # shellcheck disable=SC2086
  apt-get purge -y -q $added
  packages >"$work/packages-after"
fi

snapshot >"$work/files-after"
if ! diff -u "$work/packages-before" "$work/packages-after"; then
  echo "check-package: the installed packages differ from before" >&2
  status=1
fi
if ! diff -u "$work/files-before" "$work/files-after"; then
  echo "check-package: files differ from before (+ left behind, - removed)" >&2
  status=1
fi
[ $status -eq 0 ] && echo "check-package: installed, ran and removed cleanly"
exit $status
