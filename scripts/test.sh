#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the whole suite (headless, virtual
# clock), the display tests under a virtual X server, and the extraction tests under ThreadSanitizer.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=packages.sh
source "$top/scripts/packages.sh"
install_missing_packages "${TOVANEL_PACKAGES[@]}" "${TOVANEL_TEST_PACKAGES[@]}"

build="${TOVANEL_BUILD_DIR:-$top/build}"
jobs="$(nproc)"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVANEL_TESTS=ON
cmake --build "$build" -j "$jobs"
# The display tests skip themselves without an X server; xvfb-run gives them one.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$build" --output-on-failure -j "$jobs"

tsan="$build-tsan"
cmake -S "$top" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVANEL_TESTS=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$tsan" -j "$jobs" --target content_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir "$tsan" -R "^content_tests\\.ExtractionTest\\." --output-on-failure
