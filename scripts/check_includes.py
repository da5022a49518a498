#!/usr/bin/env python3
"""Checks the file-level include graph of the project's own code: no header or source may
reach itself through a chain of includes (a cycle makes the order of declarations depend on
which file a reader opens first).

Includes in quotes are resolved the way the build resolves them: beside the including file
first, then in every module's public include/ folder, then in tests/ (the tests' support
headers). System includes (<...>) are not followed.
Prints each cycle and exits 1 if there is one; prints a one-line summary and exits 0 if not.
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
FOLDERS = ["engine", "sdk", "game", "apps", "tests", "bench", "fuzz"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources():
    for top in FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs[:] = [d for d in dirs if d not in ("node_modules",)]
            for f in files:
                if f.endswith((".h", ".cpp")):
                    yield os.path.join(folder, f)


def include_roots(files):
    roots = set()
    for f in files:
        rel = os.path.relpath(f, ROOT)
        if "/include/" in rel:
            roots.add(os.path.join(ROOT, rel.split("/include/", 1)[0], "include"))
    return sorted(roots) + [os.path.join(ROOT, "tests")]


def resolve(name, including, roots):
    for base in [os.path.dirname(including)] + roots:
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def main():
    files = list(sources())
    roots = include_roots(files)
    graph = {}
    for f in files:
        with open(f, encoding="utf-8", errors="replace") as text:
            names = INCLUDE.findall(text.read())
        graph[f] = [t for t in (resolve(n, f, roots) for n in names) if t]

    # Tarjan's strongly connected components, iteratively (deep chains are common).
    index, low, on_stack, stack, cycles = {}, {}, set(), [], []
    counter = 0
    for start in graph:
        if start in index:
            continue
        work = [(start, 0)]
        while work:
            node, i = work.pop()
            if i == 0:
                index[node] = low[node] = counter
                counter += 1
                stack.append(node)
                on_stack.add(node)
            edges = graph.get(node, [])
            if i < len(edges):
                work.append((node, i + 1))
                nxt = edges[i]
                if nxt not in index:
                    work.append((nxt, 0))
                elif nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
                continue
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1 or node in graph.get(node, []):
                    cycles.append(sorted(os.path.relpath(m, ROOT) for m in component))
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])

    for cycle in cycles:
        print("include cycle: " + " <-> ".join(cycle))
    if cycles:
        return 1
    print(f"include graph: {len(graph)} files, {sum(map(len, graph.values()))} includes, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
