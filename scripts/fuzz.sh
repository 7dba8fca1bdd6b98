#!/usr/bin/env bash
# Builds a fuzz target with clang's libFuzzer and AddressSanitizer (plus
# UndefinedBehaviorSanitizer) and runs it for a given time, starting from the saved corpus.
#   KORVALIN_FUZZ_TARGET=receive|firmware|update|nam|wav|prst|settings|algorithm|lng scripts/fuzz.sh [seconds=60] [extra libFuzzer options...]
# The receive side (packets, reassembly, records, the patch manager and the views it tells) is
# the default target. New inputs collect in <build>/corpus/<target>; crashes land in
# <build>/artifacts/. The tree builds the views too, so that the entries reach them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${KORVALIN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
target="${KORVALIN_FUZZ_TARGET:-receive}"
case "$target" in
    receive) replay=korvalin-fuzz-replay ;;
    firmware) replay=korvalin-fuzz-firmware-replay ;;
    update) replay=korvalin-fuzz-update-replay ;;
    nam) replay=korvalin-fuzz-nam-replay ;;
    wav) replay=korvalin-fuzz-wav-replay ;;
    prst) replay=korvalin-fuzz-prst-replay ;;
    settings) replay=korvalin-fuzz-settings-replay ;;
    algorithm) replay=korvalin-fuzz-algorithm-replay ;;
    lng) replay=korvalin-fuzz-lng-replay ;;
    *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
esac
shift || true

export CC="${CC:-clang-14}" CXX="${CXX:-clang++-14}"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVALIN_FUZZ=ON -DKORVALIN_SANITIZE=address -DKORVALIN_TEST_SET=all >/dev/null
cmake --build "$build_dir" --parallel "${KORVALIN_JOBS:-$(nproc)}" \
    --target "korvalin-fuzz-$target" "$replay"

corpus="$build_dir/corpus/$target"
mkdir -p "$corpus" "$build_dir/artifacts"
# The saved seeds are hex text; the replay tool writes them out as raw inputs.
"$build_dir/bin/$replay" --write-raw "$corpus" "$root/tests/fuzz/corpus/$target" >/dev/null
# The model runner also starts from the shared reference models, when they are beside the clone.
shared_models="${KORVALIN_SHARED_DIR:-$root/../shared}/nam-reference/models"
if [ "$target" = nam ] && [ -d "$shared_models" ]; then
    cp "$shared_models"/*.nam "$corpus"/
fi
# The language target also starts from the resource folder's own files (the whole catalogue
# is too slow to fuzz; its seeds are excerpts).
if [ "$target" = lng ]; then
    cp "$root/resources/Resource/Korvalin II/File/"*.lng "$corpus"/
fi

# Files users load run to tens of kilobytes (the resource folder's files to more): longer
# inputs than libFuzzer's default of 4 KiB.
case "$target" in
    wav|nam|prst|settings|lng|algorithm) max_len=65536 ;;
    *) max_len=4096 ;;
esac

export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$build_dir/bin/korvalin-fuzz-$target" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" \
    -artifact_prefix="$build_dir/artifacts/" "$@" "$corpus"
