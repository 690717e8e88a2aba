#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and nothing when
# they are all there already (so `make test` stays quick on a prepared machine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-packages.sh" cmake make g++ pkg-config libgtest-dev \
  qt6-base-dev libpcre2-dev fonts-liberation locales bash-completion

# The locale test shows numbers under a desktop locale with a decimal comma.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
  echo "Generating the locale ru_RU.UTF-8"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i ru_RU -c -f UTF-8 -A /usr/share/locale/locale.alias ru_RU.UTF-8
fi
