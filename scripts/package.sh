#!/usr/bin/env bash
# Builds the Debian packages du-vozizir and du-vozizir-sim (CPack) from a
# Release build in the given folder (default build-package); they land in
# FOLDER/packages. Installs dpkg-dev (dpkg-shlibdeps, which finds the
# packages' dependencies) and file when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-package}"
jobs="${JOBS:-$(nproc)}"

missing=()
command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
command -v file >/dev/null || missing+=(file)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Warnings are not errors here: the test builds judge them, and GCC 12 at -O3
# reports false -Wrestrict overlaps inside std::string.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=OFF \
  -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCHMARKS=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build" -j "$jobs"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB)
ls -l "$build"/packages/*.deb
