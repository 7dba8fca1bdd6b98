#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; prints CTest's summary.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${KORVALIN_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release

cd "$build_dir"
xvfb-run -a -s "-screen 0 1600x1000x24" \
    ctest --no-tests=error --output-on-failure --parallel "${KORVALIN_JOBS:-$(nproc)}"
