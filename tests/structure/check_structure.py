#!/usr/bin/env python3
"""Checks that the CMake target graph (cmake --graphviz) keeps its floors.

  check_structure.py layers DOT
"""
import os
import re
import sys

# The floor of every target of the program; a target links only targets of its own
# floor or below. A new target goes here, or the check fails.
FLOORS = {
    "salary_warnings": 0, "salary_version": 0,
    "rules": 0,
    "model": 1, "model_sqlite": 1, "model_sqlite_code": 1, "sqlite_triggers_lister": 1, "model_postgres": 1,
    "exchange_reader": 1,
    "calc": 2, "exchange": 2, "paradox_export": 2, "spreadsheet": 2,
    "reports": 3, "report_data": 3, "report_pages": 3, "report_xlsx": 3, "report_table": 3, "host": 3, "VarLib": 3,
    "salary_form": 4, "salary_module": 4,
    "paydesk_form": 5, "paydesk_module": 5,
    "app_commands": 6, "salary": 6, "window_part": 6,
    "report_command": 6, "report_part": 6, "report_pages_part": 6, "report_xlsx_part": 6,
    "exchange_command": 6, "exchange_part": 6, "paradox_part": 6, "workbook_part": 6,
}
# Libraries from outside the project.
EXTERNAL = re.compile(r"^(Qt6?|OpenGL|PostgreSQL|SQLite|Threads|Wrap\w+)::|^(px|dl|xlsxwriter|z)$")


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


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "layers":
        print(__doc__, file=sys.stderr)
        return 2
    problems = layers(sys.argv[2])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
