#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the plots of docs/performance.md from a kiv_bench_plots run.

    bench/plot_figures.py RUN.json [OUTDIR]

RUN.json is the output of
    kiv_bench_plots --benchmark_format=json --benchmark_out=RUN.json
OUTDIR (docs/ by default) receives plot_load.svg and plot_lookup.svg: time
against the number of records, both axes logarithmic. The SVG is written
directly; nothing beyond the Python standard library is needed.
"""
import json
import math
import os
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"]
W, H = 640, 420
LEFT, RIGHT, TOP, BOTTOM = 80, 170, 40, 60


def series(run, kind):
    """{contender: [(records, nanoseconds), ...]} for Plot/<kind>/..."""
    out = {}
    for b in run["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        # Options the run appends ("iterations:40") are not part of the name.
        parts = [p for p in b["name"].split("/") if ":" not in p]
        if len(parts) != 4 or parts[0] != "Plot" or parts[1] != kind:
            continue
        ns = b["real_time"] * UNIT_NS[b.get("time_unit", "ns")]
        out.setdefault(parts[2], []).append((int(parts[3]), ns))
    for points in out.values():
        points.sort()
    return out


def decades(lo, hi):
    a, b = math.floor(math.log10(lo)), math.ceil(math.log10(hi))
    if a == b:
        b += 1
    return a, b


def label(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return "%g %s" % (ns / scale, unit)
    return "%g ns" % ns


def draw(data, title, path):
    xs = [x for pts in data.values() for x, _ in pts]
    ys = [y for pts in data.values() for _, y in pts]
    if not xs:
        raise SystemExit("no points for " + title)
    x0, x1 = decades(min(xs), max(xs))
    y0, y1 = decades(min(ys), max(ys))
    pw, ph = W - LEFT - RIGHT, H - TOP - BOTTOM

    def px(x):
        return LEFT + (math.log10(x) - x0) / (x1 - x0) * pw

    def py(y):
        return TOP + ph - (math.log10(y) - y0) / (y1 - y0) * ph

    svg = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'font-family="sans-serif" font-size="12">' % (W, H),
           '<rect width="100%" height="100%" fill="white"/>',
           '<text x="%d" y="22" font-size="14">%s</text>' % (LEFT, title)]
    for e in range(x0, x1 + 1):
        x = px(10 ** e)
        svg.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="#ddd"/>'
                   % (x, TOP, x, TOP + ph))
        svg.append('<text x="%.1f" y="%d" text-anchor="middle">%s</text>'
                   % (x, TOP + ph + 18, "{:,}".format(10 ** e)))
    for e in range(y0, y1 + 1):
        y = py(10 ** e)
        svg.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#ddd"/>'
                   % (LEFT, y, LEFT + pw, y))
        svg.append('<text x="%d" y="%.1f" text-anchor="end">%s</text>'
                   % (LEFT - 6, y + 4, label(10 ** e)))
    svg.append('<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="black"/>'
               % (LEFT, TOP, pw, ph))
    svg.append('<text x="%d" y="%d" text-anchor="middle">records in the table</text>'
               % (LEFT + pw / 2, H - 18))
    for i, (name, pts) in enumerate(sorted(data.items())):
        colour = COLOURS[i % len(COLOURS)]
        svg.append('<polyline fill="none" stroke="%s" stroke-width="2" points="%s"/>'
                   % (colour, " ".join("%.1f,%.1f" % (px(x), py(y)) for x, y in pts)))
        for x, y in pts:
            svg.append('<circle cx="%.1f" cy="%.1f" r="3" fill="%s"/>' % (px(x), py(y), colour))
        ly = TOP + 20 + 20 * i
        svg.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="2"/>'
                   % (LEFT + pw + 12, ly, LEFT + pw + 36, ly, colour))
        svg.append('<text x="%d" y="%d">%s</text>' % (LEFT + pw + 42, ly + 4, name))
    svg.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(svg) + "\n")


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    with open(sys.argv[1]) as f:
        run = json.load(f)
    out = sys.argv[2] if len(sys.argv) == 3 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "docs")
    draw(series(run, "load"), "Load time (kiv_lang: setCurrentLang; gettext: open + first lookup)",
         os.path.join(out, "plot_load.svg"))
    draw(series(run, "lookup"), "Lookup time, one hit",
         os.path.join(out, "plot_lookup.svg"))


if __name__ == "__main__":
    main()
