#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# plots.sh: regenerates the plots of docs/performance.md in one command:
# builds the bench preset, runs kiv_bench_plots (load and lookup time for
# tables of 1,000 to 1,000,000 records, beside gettext, Qt, ICU, the load
# floor and std::unordered_map), keeps the run in docs/plots_run.json and draws
# docs/plot_load.svg and docs/plot_lookup.svg with bench/plot_figures.py.
# Needs what bench/compare/run.sh installs (gettext, the de_DE.UTF-8 locale,
# Qt's and ICU's tools).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench -j6 --target kiv_bench_plots
build/bench/bench/compare/kiv_bench_plots --benchmark_color=false \
  --benchmark_out_format=json --benchmark_out=docs/plots_run.json
python3 bench/plot_figures.py docs/plots_run.json docs
