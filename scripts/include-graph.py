#!/usr/bin/env python3
"""The include graph between the folders of app/ and kit/, and the rules it must keep.

Prints which folder includes which (with the number of includes), then every rule broken:
a cycle between folders, kit/ including app/, the model library (app/model) including
app/shell or a views/ folder. Exits 1 when a rule is broken.

    scripts/include-graph.py [--root DIR] [--quiet] [--model-only]

--model-only keeps to the model library's folders (no views/, app/main, app/editor or kit).
"""
import argparse
import pathlib
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:app|kit)/[^"]+)"', re.M)
SOURCES = (".h", ".cpp")


def folder_of(path):
    return str(pathlib.PurePosixPath(path).parent)


WIDGET_FOLDERS = ("kit", "app/main", "app/editor")


def is_widget_folder(folder):
    return folder.endswith("/views") or "/views/" in folder or folder.startswith(WIDGET_FOLDERS) \
        or folder == "app/shell/entry"


def model_only(edges):
    return {s: {t: n for t, n in targets.items() if not is_widget_folder(t)}
            for s, targets in edges.items() if not is_widget_folder(s)}


def graph(root):
    edges = defaultdict(lambda: defaultdict(int))
    for top in ("app", "kit"):
        for file in sorted((root / top).rglob("*")):
            if file.suffix not in SOURCES or not file.is_file():
                continue
            source = folder_of(file.relative_to(root).as_posix())
            for target in INCLUDE.findall(file.read_text(errors="replace")):
                target = folder_of(target)
                if target != source:
                    edges[source][target] += 1
    return edges


def cycles(edges):
    """Strongly connected components with more than one folder (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]
    nodes = set(edges) | {t for targets in edges.values() for t in targets}

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for target in edges.get(node, {}):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(nodes):
        if node not in index:
            visit(node)
    return found


def broken_rules(edges):
    problems = []
    for component in cycles(edges):
        inside = [f"{s} -> {t}" for s in component for t in edges.get(s, {}) if t in component]
        problems.append("cycle between " + ", ".join(component) + ": " + "; ".join(inside))
    for source, targets in sorted(edges.items()):
        for target in sorted(targets):
            if source.startswith("kit") and target.startswith("app"):
                problems.append(f"kit reaches up: {source} -> {target}")
            if source == "app/model" and (target.startswith("app/shell") or target.endswith("/views")):
                problems.append(f"the model library reaches up: {source} -> {target}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent)
    parser.add_argument("--quiet", action="store_true", help="print only broken rules")
    parser.add_argument("--model-only", action="store_true", help="only the model library")
    arguments = parser.parse_args()
    edges = graph(pathlib.Path(arguments.root))
    if arguments.model_only:
        edges = model_only(edges)
    if not arguments.quiet:
        for source in sorted(edges):
            targets = ", ".join(f"{t} ({n})" for t, n in sorted(edges[source].items()))
            print(f"{source} -> {targets}")
    problems = broken_rules(edges)
    for problem in problems:
        print("BROKEN:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
