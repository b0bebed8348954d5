#!/usr/bin/env python3
"""Checks the program's structure.

  check_structure.py layers DOT     the CMake target graph (cmake --graphviz) keeps its floors
  check_structure.py includes ROOT  no two source files (a .h with its .cpp) include each other
"""
import os
import re
import sys

# The floor of every target of the program; a target links only targets of its own
# floor or below. A new target goes here, or the check fails.
FLOORS = {
    "salary_warnings": 0, "salary_version": 0,
    "rules": 0,
    "model": 1, "exchange_reader": 1,
    "calc": 2, "exchange": 2,
    "reports": 3, "host": 3, "VarLib": 3,
    "salary_form": 4, "salary_module": 4,
    "paydesk_form": 5, "paydesk_module": 5,
    "app_commands": 6, "salary": 6, "window_part": 6, "report_part": 6, "exchange_part": 6,
}
# Libraries from outside the project.
EXTERNAL = re.compile(r"^(Qt6?|OpenGL|PostgreSQL|SQLite|Threads|Wrap\w+)::|^px$")


def layers(dot_file):
    text = open(dot_file, encoding="utf-8").read()
    names = {}
    for node, label in re.findall(r'"(node\d+)" \[ label = "([^"\\]*)', text):
        names[node] = label
    edges = [(names[a], names[b]) for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', text)]
    problems = []
    graph = {}
    for a, b in edges:
        if EXTERNAL.search(a) or EXTERNAL.search(b):
            continue
        for t in (a, b):
            if t not in FLOORS:
                problems.append(f"target {t} has no floor in {os.path.basename(__file__)}")
        if a in FLOORS and b in FLOORS and FLOORS[a] < FLOORS[b]:
            problems.append(f"{a} (floor {FLOORS[a]}) links {b}, a higher floor ({FLOORS[b]})")
        graph.setdefault(a, set()).add(b)
    problems += [f"targets link in a cycle: {', '.join(c)}" for c in cycles(graph)]
    return sorted(set(problems))


def cycles(graph):
    """The sets of nodes that reach each other (Tarjan), of more than one node each."""
    index, low, stack, on, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in graph.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    sys.setrecursionlimit(10000)
    for v in list(graph):
        if v not in index:
            visit(v)
    return found


SOURCE_FOLDERS = ("rules", "model", "calc", "reports", "host", "forms", "app")


def includes(root):
    files = {}
    for folder in SOURCE_FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for n in names:
                if n.endswith((".h", ".cpp")):
                    path = os.path.relpath(os.path.join(dirpath, n), root)
                    files[path] = open(os.path.join(root, path), encoding="utf-8", errors="replace").read()
    unit = lambda p: os.path.splitext(p)[0]
    graph = {}
    for path, text in files.items():
        for inc in re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, re.M):
            for candidate in (os.path.normpath(os.path.join(os.path.dirname(path), inc)), os.path.normpath(inc)):
                if candidate in files:
                    if unit(candidate) != unit(path):
                        graph.setdefault(unit(path), set()).add(unit(candidate))
                    break
    return sorted(f"{a} and {b} include each other" for a in graph for b in graph[a] if a < b and a in graph.get(b, ()))


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("layers", "includes"):
        print(__doc__, file=sys.stderr)
        return 2
    problems = layers(sys.argv[2]) if sys.argv[1] == "layers" else includes(sys.argv[2])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
