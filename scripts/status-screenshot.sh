#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# status-screenshot.sh [OUT.png]: the picture of `kivlang status --format
# html` in docs/kivlang.md. Builds the release preset (the tool and the
# example languages), writes the status page of the examples and takes a
# screenshot of it with headless Chromium (Debian's chromium package,
# and a Japanese font, installed when missing). Default output: docs/status.png.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/status.png}

bash scripts/install-deps.sh chromium fonts-ipafont-gothic
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/release/tools/kivlang status build/release/examples/lang \
  --against examples/strings/en-us.json --format html >"$work/status.html"

browser=$(command -v chromium || command -v chromium-browser)
# The sandbox cannot start as root; an ordinary user keeps it.
sandbox=()
if [ "$(id -u)" -eq 0 ]; then sandbox=(--no-sandbox); fi
"$browser" --headless --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" "${sandbox[@]}" --hide-scrollbars \
  --window-size=1560,440 --screenshot="$work/status.png" \
  "file://$work/status.html" >/dev/null 2>&1
mv "$work/status.png" "$out"
echo "wrote $out"
