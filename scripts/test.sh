#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the whole suite (headless, virtual
# clock), the display tests under a virtual X server, and the extraction and renderer tests under
# ThreadSanitizer; then builds the whole project again with clang and replays every fuzz target's
# seed corpus.
# TOVANEL_WERROR=ON (continuous integration sets it) makes every compiler warning an error.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=packages.sh
source "$top/scripts/packages.sh"
install_missing_packages "${TOVANEL_PACKAGES[@]}" "${TOVANEL_TEST_PACKAGES[@]}"

build="${TOVANEL_BUILD_DIR:-$top/build}"
jobs="$(nproc)"
werror="-DTOVANEL_WERROR=${TOVANEL_WERROR:-OFF}"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVANEL_TESTS=ON \
    -DTOVANEL_BENCH=ON "$werror"
cmake --build "$build" -j "$jobs"
# The display tests skip themselves without an X server; xvfb-run gives them one.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$build" --output-on-failure -j "$jobs"

tsan="$build-tsan"
cmake -S "$top" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVANEL_TESTS=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$tsan" -j "$jobs" --target content_tests swf_tests cairo_threads_probe
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir "$tsan" -R "^content_tests\\.ExtractionTest\\." --output-on-failure
# The renderer's band threads. Cairo's own pools hand freed records between threads out of
# ThreadSanitizer's sight: the probe, whose threads share nothing, shows those reports (they do
# not fail the run), and the renderer's tests run with them suppressed and nothing else.
TSAN_OPTIONS="halt_on_error=0 exitcode=0" "$tsan/tests/platform/swf/cairo_threads_probe" 2>&1 \
    | grep -E "^(SUMMARY|ThreadSanitizer: reported)|sharing no" || true
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$top/tests/platform/swf/tsan/cairo.supp" \
    ctest --test-dir "$tsan" -R "^swf_tests\\.(SwfRenderer|BandWorkers)\\." --output-on-failure

# The whole project with clang, fuzz targets included. Each target <name>_fuzz replays the seed
# inputs of fuzz/corpus/<name>/ once; a crash or a sanitizer report fails the run.
clang_build="$build-clang"
cmake -S "$top" -B "$clang_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTOVANEL_TESTS=ON -DTOVANEL_BENCH=ON -DTOVANEL_FUZZ=ON "$werror"
cmake --build "$clang_build" -j "$jobs"
mapfile -t fuzz_targets < <(find "$clang_build/fuzz" -name '*_fuzz' -type f -executable | sort)
if [ ${#fuzz_targets[@]} -eq 0 ]; then
    echo "no fuzz target was built" >&2
    exit 1
fi
for target in "${fuzz_targets[@]}"; do
    corpus="$top/fuzz/corpus/$(basename "$target" _fuzz)"
    mapfile -t seeds < <(find "$corpus" -type f 2>/dev/null | sort)
    if [ ${#seeds[@]} -eq 0 ]; then
        echo "$(basename "$target"): no seed in $corpus" >&2
        exit 1
    fi
    echo "Replaying ${#seeds[@]} seeds through $(basename "$target")"
    "$target" -runs=0 "${seeds[@]}"
done
