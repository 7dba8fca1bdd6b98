#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds a second tree
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs there every test but the
# end-to-end clone imports (whole model conversions), failing on any report.
# KORVALIN_ASAN=0 skips the second tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${KORVALIN_BUILD_DIR:-$root/build}"
asan_dir="${KORVALIN_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${KORVALIN_JOBS:-$(nproc)}"

# run_suite <build-dir> <parallel tests>
run_suite() {
    (cd "$1" && xvfb-run -a -s "-screen 0 1600x1000x24" \
        ctest --no-tests=error --output-on-failure --parallel "$2")
}

"$root/scripts/install-deps.sh"

start=$SECONDS
"$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release
echo "Build took $((SECONDS - start)) s"
start=$SECONDS
run_suite "$build_dir" "$jobs"
echo "Tests took $((SECONDS - start)) s"

if [ "${KORVALIN_ASAN:-1}" = 0 ]; then
    exit 0
fi

# shellcheck source=sanitizer-env.sh
source "$root/scripts/sanitizer-env.sh"
start=$SECONDS
"$root/scripts/build.sh" "$asan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALIN_SANITIZE=address
echo "AddressSanitizer build took $((SECONDS - start)) s"
# The sanitizer tree's view tests are slow enough that a full machine of them starves the
# timing of the link and main-view tests: on more than four cores, half of them.
asan_jobs=$(( jobs > 4 ? jobs / 2 : jobs ))
start=$SECONDS
run_suite "$asan_dir" "$asan_jobs"
echo "AddressSanitizer tests took $((SECONDS - start)) s"
