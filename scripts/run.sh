#!/usr/bin/env bash
# Installs what is missing, builds the program with its content, and runs it on the desktop.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=packages.sh
source "$top/scripts/packages.sh"
install_missing_packages "${TOVANEL_PACKAGES[@]}"

build="${TOVANEL_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVANEL_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
exec "$build/app/tovanel"
