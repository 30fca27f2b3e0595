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
if [ -x "$build/app/tovanel" ]; then
    exec "$build/app/tovanel" "$@"
fi
echo "Built the platform layer, the lesson content and its makers in $build (content/ holds the" \
     "cartoons, the lesson store and the pictures); the program itself is not part of this build yet."
