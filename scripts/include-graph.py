#!/usr/bin/env python3
"""The include graph between the folders of app/ and kit/, and the rules it must keep.

Prints which folder includes which (with the number of includes), then every rule broken:
a cycle between folders, kit/ including app/, the model library (app/model) including
app/shell or a views/ folder, an area's model (app/backups, app/transfer, ...) including
another area's header. Exits 1 when a rule is broken.

    scripts/include-graph.py [--root DIR] [--quiet] [--model-only]
    scripts/include-graph.py --self-test

--model-only keeps to the model library's folders (no views/, app/main, app/editor or kit).
--self-test checks the rules on small trees of its own and exits 1 when one is not caught.
"""
import argparse
import pathlib
import re
import sys
import tempfile
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:app|kit)/[^"]+)"', re.M)
SOURCES = (".h", ".cpp")


def folder_of(path):
    return str(pathlib.PurePosixPath(path).parent)


WIDGET_FOLDERS = ("kit", "app/main", "app/editor", "app/accessibility")

# The areas: each reaches the rest through the host interface in its folder, never through
# another area's header. Their views/ sit above the application model and may.
AREAS = ("backups", "transfer", "filechanges", "onboarding", "moving", "editing", "deleting")


def area_of(folder):
    """The area whose folder (views/ included) holds `folder`, or None."""
    parts = folder.split("/")
    if len(parts) >= 2 and parts[0] == "app" and parts[1] in AREAS:
        return parts[1]
    return None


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
            area, other = area_of(source), area_of(target)
            if area and not is_widget_folder(source) and other and other != area:
                problems.append(f"one area includes another: {source} -> {target}")
    return problems


# Trees for --self-test: each file's includes, and the broken rules expected (by their start).
SELF_TEST_TREES = [
    ("layered as the README says", {
        "app/model/Clock.h": [],
        "app/editing/EditingModel.h": ["app/model/Clock.h", "app/editing/EditingHost.h"],
        "app/editing/EditingHost.h": [],
        "app/deleting/DeletionModel.h": ["app/model/Clock.h"],
        "app/application/AppModel.h": ["app/editing/EditingModel.h", "app/deleting/DeletionModel.h"],
        "app/deleting/views/TrashView.cpp": ["app/application/AppModel.h",
                                             "app/editing/EditingModel.h"],
        "kit/Tokens.h": [],
    }, []),
    ("an area includes another area's model", {
        "app/model/Clock.h": [],
        "app/editing/EditingModel.h": ["app/model/Clock.h"],
        "app/deleting/DeletionModel.cpp": ["app/editing/EditingModel.h"],
    }, ["one area includes another: app/deleting -> app/editing"]),
    ("an area includes another area's view", {
        "app/onboarding/OnboardingModel.cpp": ["app/backups/views/TurnOnSheet.h"],
        "app/backups/views/TurnOnSheet.h": [],
    }, ["one area includes another: app/onboarding -> app/backups/views"]),
    ("two folders include each other", {
        "app/loading/LibraryModel.h": ["app/selection/SelectionModel.h"],
        "app/selection/SelectionModel.h": ["app/loading/LibraryModel.h"],
    }, ["cycle between app/loading, app/selection"]),
    ("the kit reaches into the application", {
        "kit/Tokens.h": ["app/model/Clock.h"],
        "app/model/Clock.h": [],
    }, ["kit reaches up: kit -> app/model"]),
    ("the model library reaches up", {
        "app/model/Clock.h": ["app/shell/SystemClock.h"],
        "app/shell/SystemClock.h": [],
    }, ["the model library reaches up: app/model -> app/shell"]),
]


def self_test():
    failures = 0
    for name, files, expected in SELF_TEST_TREES:
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for path, includes in files.items():
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / path).write_text("".join(f'#include "{i}"\n' for i in includes))
            problems = broken_rules(graph(root))
        missing = [e for e in expected if not any(p.startswith(e) for p in problems)]
        extra = [p for p in problems if not any(p.startswith(e) for e in expected)]
        for problem in missing:
            print(f"FAIL: {name}: not caught: {problem}")
        for problem in extra:
            print(f"FAIL: {name}: reported although the tree keeps the rule: {problem}")
        failures += len(missing) + len(extra)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent)
    parser.add_argument("--quiet", action="store_true", help="print only broken rules")
    parser.add_argument("--model-only", action="store_true", help="only the model library")
    parser.add_argument("--self-test", action="store_true", help="check the rules on own trees")
    arguments = parser.parse_args()
    if arguments.self_test:
        return self_test()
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
