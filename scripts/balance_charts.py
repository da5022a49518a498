#!/usr/bin/env python3
"""Pictures of the balance report's two charts, for docs/balance.md.

Reads the page that `navalbattle balance --html FILE` writes, takes its two charts (the win rate
per level and the margin at a win per level, each one <svg> element of the page) and saves each
as a PNG through Debian's chromium in headless mode (package `chromium`), on a white ground:

    scripts/balance_charts.py balance.html docs/balance_win_rate.png docs/balance_margin.png

Chromium draws the charts exactly as the page shows them in a browser, fonts included. The
script runs chromium with a fresh profile folder of its own and removes it afterwards.
"""

import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path


def charts(page: str) -> list[str]:
    """The <svg> elements of the page, in page order."""
    return re.findall(r"<svg\b.*?</svg>", page, flags=re.S)


def size(svg: str) -> tuple[int, int]:
    """The chart's width and height in pixels, from its own attributes."""
    head = svg[: svg.index(">")]
    w = re.search(r'\bwidth="(\d+)"', head)
    h = re.search(r'\bheight="(\d+)"', head)
    if not w or not h:
        sys.exit("a chart without a width and a height in pixels")
    return int(w.group(1)), int(h.group(1))


def screenshot(browser: str, svg: str, out: Path, work: Path) -> None:
    width, height = size(svg)
    page = work / "chart.html"
    page.write_text(
        "<!doctype html><html><head><meta charset='utf-8'><style>"
        "html,body{margin:0;background:white;font-family:sans-serif}svg{display:block}"
        "</style></head><body>" + svg + "</body></html>",
        encoding="utf-8",
    )
    subprocess.run(
        [browser, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
         f"--user-data-dir={work / 'profile'}", f"--window-size={width},{height}",
         f"--screenshot={out.resolve()}", page.as_uri()],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120,
    )
    if not out.is_file() or out.stat().st_size == 0:
        sys.exit(f"{out}: chromium wrote no picture")


def main() -> None:
    if len(sys.argv) != 4:
        sys.exit("usage: balance_charts.py REPORT.html WIN_RATE.png MARGIN.png")
    browser = shutil.which("chromium")
    if not browser:
        sys.exit("chromium is not installed (apt-get install chromium)")
    found = charts(Path(sys.argv[1]).read_text(encoding="utf-8"))
    if len(found) != 2:
        sys.exit(f"{sys.argv[1]}: expected the report's two charts, found {len(found)}")
    with tempfile.TemporaryDirectory() as work:
        for svg, out in zip(found, sys.argv[2:]):
            screenshot(browser, svg, Path(out), Path(work))
            print(out)


if __name__ == "__main__":
    main()
