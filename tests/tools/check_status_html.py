#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# check_status_html.py PAGE ROWS: exits 0 when PAGE parses as HTML with
# balanced elements, holds exactly ROWS rows in its table body, one inline
# SVG bar per row, and loads nothing from outside (links within the page
# excepted).
import sys
from html.parser import HTMLParser

VOID = {"meta", "br", "img", "input", "link", "hr", "rect"}


class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.stack = []
        self.rows = 0
        self.svgs = 0
        self.problems = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            # A link within the page ("#lang-0") loads nothing.
            if name in ("src", "href") and value and not value.startswith("#"):
                self.problems.append(f"external reference {name}={value}")
        if tag == "tr" and "tbody" in self.stack:
            self.rows += 1
        if tag == "svg":
            self.svgs += 1
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.stack.pop()

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1] != tag:
            self.problems.append(f"</{tag}> closes {self.stack[-1:]}")
            return
        self.stack.pop()


def main():
    page = Page()
    with open(sys.argv[1], encoding="utf-8") as f:
        page.feed(f.read())
    page.close()
    expected = int(sys.argv[2])
    if page.stack:
        page.problems.append(f"unclosed {page.stack}")
    if page.rows != expected:
        page.problems.append(f"{page.rows} rows, expected {expected}")
    if page.svgs != expected:
        page.problems.append(f"{page.svgs} bars, expected {expected}")
    for p in page.problems:
        print(p, file=sys.stderr)
    return 1 if page.problems else 0


sys.exit(main())
