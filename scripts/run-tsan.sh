#!/usr/bin/env bash
# Builds the ThreadSanitizer tree and runs the tests that drive the MIDI thread and the message
# thread together: every test whose name (after an optional "Instance/" prefix of a
# parameterised test) starts with Link, Packet, Records, Parser, Model or PresetManager, and the
# planted data race. KORVALIN_TSAN_TESTS replaces that pattern (a ctest -R expression); further
# arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tsan_dir="${KORVALIN_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${KORVALIN_JOBS:-$(nproc)}"
pattern='^([A-Za-z0-9_]+/)?(Link|Packet|Records|Parser|Model|PresetManager)|^Sanitizer\.'

"$root/scripts/install-deps.sh"
# shellcheck source=sanitizer-env.sh
source "$root/scripts/sanitizer-env.sh"

start=$SECONDS
"$root/scripts/build.sh" "$tsan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALIN_SANITIZE=thread
echo "ThreadSanitizer build took $((SECONDS - start)) s"
cd "$tsan_dir"
xvfb-run -a -s "-screen 0 1600x1000x24" \
    ctest --no-tests=error --output-on-failure --parallel "$jobs" \
        -R "${KORVALIN_TSAN_TESTS:-$pattern}" "$@"
