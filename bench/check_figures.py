#!/usr/bin/env python3
"""Times dotmenu-check on documents of every shape against a plain menu
document of the same size, and each shape at 64,000 bytes against the same
shape at 32,000: paired runs, taken in turn (A B A B ...), reports written
to /dev/null; prints the median of the pairs' ratios of wall time.

  bench/check_figures.py CHECK MAKE_DOCUMENT [RUNS]

CHECK is the dotmenu-check to time; MAKE_DOCUMENT is build/bench/make_document.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

SHAPES = ["menu", "no-up", "no-choice", "chain", "shared", "hub", "missing-up", "dots", "reports", "wide",
          "long", "headers", "blocks"]


def wall(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def paired_ratio(a, b, runs):
    wall(a), wall(b)  # warm-up
    ratios = []
    for _ in range(runs):
        ratios.append(wall(a) / wall(b))
    return statistics.median(ratios)


def main():
    check, make_document = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    with tempfile.TemporaryDirectory() as where:
        def document(shape, size):
            path = os.path.join(where, f"{shape}-{size}.txt")
            if not os.path.exists(path):
                subprocess.run([make_document, path, str(size), shape], check=True)
            return path
        menu = document("menu", 63999)
        print("shape | 63,999 bytes / menu of 63,999 | 63,999 / 32,000 bytes | reports")
        for shape in SHAPES:
            big, half = document(shape, 63999), document(shape, 32000)
            vs_menu = paired_ratio([check, big], [check, menu], runs)
            doubling = paired_ratio([check, big], [check, half], runs)
            summary = subprocess.run([check, big], capture_output=True).stderr.decode().strip().split("\n")[-1]
            print(f"{shape} | {vs_menu:.2f} | {doubling:.2f} | {summary if 'error' in summary else 'none'}")


if __name__ == "__main__":
    main()
