#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the translation workflow of docs/kivlang.md as written: the shell
# blocks between "<!-- workflow:begin -->" and "<!-- workflow:end -->", in
# order, from the top of the source tree, stopping at the first command
# that fails.
#
#   run-doc-workflow.sh SOURCE_DIR KIVLANG_DIR
#
# KIVLANG_DIR holds the kivlang to use; it goes before the build/release
# the page names, so that every build tree tests its own tool.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 SOURCE_DIR KIVLANG_DIR" >&2; exit 2; }
source_dir=$1
kivlang_dir=$2
page="$source_dir/docs/kivlang.md"

script=$(awk '
  /<!-- workflow:begin -->/ { inside = 1; next }
  /<!-- workflow:end -->/ { inside = 0 }
  inside && /^```sh$/ { block = 1; next }
  inside && /^```$/ { block = 0; next }
  inside && block { print }
' "$page")
if [ -z "$script" ]; then
  echo "run-doc-workflow: no workflow blocks in $page" >&2
  exit 1
fi
commands=$(printf '%s\n' "$script" | grep -c -v -e '^\s*$' -e '^\s*#' || true)

cd "$source_dir"
# The page's own PATH line comes first in the script; the tool under test
# is put before it by a PATH that the script extends.
PATH="$kivlang_dir:$PATH" bash -euo pipefail -c "
$(printf '%s\n' "$script" | sed "s|^export PATH=\"\\\$PWD/build/release/tools:\\\$PATH\"|export PATH=\"$kivlang_dir:\$PWD/build/release/tools:\$PATH\"|")
"
echo "run-doc-workflow: the workflow of docs/kivlang.md ran ($commands lines)"
