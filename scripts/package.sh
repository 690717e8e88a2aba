#!/usr/bin/env bash
# Builds the Debian packages du-vozizir and du-vozizir-sim (CPack) from a
# Release build (the configure preset "release") in the given folder (default
# build-package); they land in FOLDER/packages. Installs dpkg-dev
# (dpkg-shlibdeps, which finds the packages' dependencies), file, and gzip for
# the manual pages and changelogs, when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-package}"
jobs="${JOBS:-$(nproc)}"

./scripts/install-packages.sh dpkg-dev file gzip

cmake --preset release -B "$build"
cmake --build "$build" -j "$jobs"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB)
ls -l "$build"/packages/*.deb
