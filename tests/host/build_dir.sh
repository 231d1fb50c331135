# SPDX-License-Identifier: MIT
# Sourced by run-install-test.sh and run-wine-host.sh with their arguments
# still in place. Checks that there is exactly one, BUILD_DIR, naming a
# configured build (else a usage or error line and exit 2), then sets
#   build   the build directory as an absolute path
#   here    the directory of the host scripts and programs
#   cache   the build's CMakeCache.txt
# and defines `cached NAME`, which prints the value of a cache variable
# (nothing when the cache does not set it).
script_name=$(basename "$0")
if [ $# -ne 1 ]; then
  echo "usage: $script_name BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
cache="$build/CMakeCache.txt"
if [ ! -f "$cache" ]; then
  echo "$script_name: $build is not a configured build" >&2
  exit 2
fi

cached() {
  sed -n "s/^$1:[A-Z]*=//p" "$cache" | head -n 1
}
