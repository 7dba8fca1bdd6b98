#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it. Without a display it runs on a
# virtual X display and saves a screenshot of the window once it is up.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${KORVALIN_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release
editor="$build_dir/bin/korvalin-editor"

if [ -n "${DISPLAY:-}" ]; then
    exec "$editor"
fi

shot="$build_dir/editor-screenshot.png"
export KORVALIN_EDITOR="$editor" KORVALIN_SHOT="$shot"
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    "$KORVALIN_EDITOR" & pid=$!
    sleep "${KORVALIN_SHOT_DELAY:-8}"
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$KORVALIN_SHOT"
    echo "Screenshot of the editor window: $KORVALIN_SHOT"
    if [ -n "${KORVALIN_EDITOR_SECONDS:-}" ]; then sleep "$KORVALIN_EDITOR_SECONDS"; kill $pid; fi
    wait $pid || true'
