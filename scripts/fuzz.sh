#!/usr/bin/env bash
# Builds the receive-side fuzz target with clang's libFuzzer and AddressSanitizer (plus
# UndefinedBehaviorSanitizer) and runs it for a given time, starting from the saved corpus.
#   scripts/fuzz.sh [seconds=60] [extra libFuzzer options...]
# New inputs collect in <build>/corpus/receive; crashes land in <build>/artifacts/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${KORVALIN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true

export CC="${CC:-clang-14}" CXX="${CXX:-clang++-14}"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVALIN_FUZZ=ON -DKORVALIN_SANITIZE=address >/dev/null
cmake --build "$build_dir" --parallel "${KORVALIN_JOBS:-$(nproc)}" \
    --target korvalin-fuzz-receive korvalin-fuzz-replay

corpus="$build_dir/corpus/receive"
mkdir -p "$corpus" "$build_dir/artifacts"
# The saved seeds are hex text; the replay tool writes them out as raw inputs.
"$build_dir/bin/korvalin-fuzz-replay" --write-raw "$corpus" "$root/tests/fuzz/corpus/receive" >/dev/null

export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$build_dir/bin/korvalin-fuzz-receive" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$build_dir/artifacts/" "$@" "$corpus"
