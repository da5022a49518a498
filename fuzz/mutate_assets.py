#!/usr/bin/env python3
"""Asset mutation run: copies the assets folder, replaces one number in one document with a value
a careless edit could leave there, then runs `navalbattle assets check` and, when the check
accepts the copy, a short headless run. Counts what the check refused, what it accepted, and any
abort, sanitizer report or hang (each is a fault: bad data must end with a message).

    fuzz/mutate_assets.py GAME_EXE [--count N] [--seed S]

Exit status 1 when any mutation crashed or hung the game; the cases are printed.
"""
import argparse
import json
import pathlib
import random
import re
import shutil
import subprocess
import sys
import tempfile

VALUES = ["-1", "-0.5", "0", "1e30", "-1e30", "-1000000", "1e-30", "2147483647", "-2147483648",
          "-5", "1e6", "0.0001"]
NUMBER = re.compile(r'(?<=[:\[,\s])-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?(?=[\s,\]}])')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--assets", default=str(pathlib.Path(__file__).resolve().parents[1] / "assets"))
    args = parser.parse_args()
    rng = random.Random(args.seed)
    source = pathlib.Path(args.assets)
    documents = sorted(p for p in source.rglob("*.json") if NUMBER.search(p.read_text()))
    counts = {"refused": 0, "accepted": 0, "faults": 0}
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        for i in range(args.count):
            copy = pathlib.Path(tmp) / f"assets"
            if copy.exists():
                shutil.rmtree(copy)
            shutil.copytree(source, copy)
            doc = rng.choice(documents)
            text = (copy / doc.relative_to(source)).read_text()
            spots = list(NUMBER.finditer(text))
            spot = rng.choice(spots)
            value = rng.choice(VALUES)
            line = text.count("\n", 0, spot.start()) + 1
            (copy / doc.relative_to(source)).write_text(text[:spot.start()] + value + text[spot.end():])
            what = f"{doc.relative_to(source)}:{line}: {spot.group()} -> {value}"
            try:
                check = subprocess.run([args.game, "assets", "check", "--assets", str(copy)],
                                       capture_output=True, text=True, timeout=60)
                if check.returncode not in (0, 1):
                    faults.append(f"check exit {check.returncode}: {what}")
                    continue
                if check.returncode == 1:
                    counts["refused"] += 1
                    continue
                counts["accepted"] += 1
                data = pathlib.Path(tmp) / "data"
                shutil.rmtree(data, ignore_errors=True)
                run = subprocess.run([args.game, "--headless", "--assets", str(copy), "--data-dir",
                                      str(data), "--frames", "600", "--autoplay"],
                                     capture_output=True, text=True, timeout=120)
                if run.returncode not in (0, 1) or "runtime error" in run.stderr:
                    faults.append(f"run exit {run.returncode}: {what}\n{run.stderr[-400:]}")
            except subprocess.TimeoutExpired:
                faults.append(f"hang: {what}")
    counts["faults"] = len(faults)
    print(json.dumps(counts))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
