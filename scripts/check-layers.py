#!/usr/bin/env python3
"""Checks the include graph of the source tree: each layer includes only itself and the layers below it, and
no two folders include each other, directly or around a loop.

Layers, lowest first: core (no Qt), app (QtCore), ui (widgets); cli sits on core alone. A folder is a
layer's first-level folder (core/scan, app/models, ui/panes). An include names its folder by its first path
part ("scan/GroupIndex.h" is core/scan), which is unique across the layers.

Usage: check-layers.py [SOURCE_ROOT]. Prints every offending include and exits 1 when there is one."""
import os
import re
import sys

LAYERS = {"core": 0, "app": 1, "ui": 2, "cli": 1}
# What each layer may include besides itself.
ALLOWED = {"core": {"core"}, "app": {"core", "app"}, "ui": {"core", "app", "ui"}, "cli": {"core", "cli"}}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# Qt modules a layer may not use: app is QtCore (and QtDBus) without QtGui or widgets; core has no Qt at all.
GUI_HEADER = re.compile(r'^\s*#\s*include\s*<(Q(?:Widget|Icon|Color|Font|Pixmap|Image|Painter|Application|'
                        r'GuiApplication|Desktop\w*|Message\w*|Dialog|Action|Palette|Brush|Pen|Screen|Window))>',
                        re.M)
QT_HEADER = re.compile(r'^\s*#\s*include\s*<(Q\w+|Qt\w+/\w+)>', re.M)


def source_files(root):
    for layer in LAYERS:
        base = os.path.join(root, layer)
        for folder, _, files in os.walk(base):
            for name in files:
                if name.endswith((".h", ".cpp")):
                    yield layer, os.path.join(folder, name)


def folder_of(root, path):
    rel = os.path.relpath(path, root).split(os.sep)
    return "/".join(rel[:2]) if len(rel) > 2 else rel[0]


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    # first path part of an include -> the folder that holds it
    owners = {}
    for layer in ("core", "app", "ui"):
        for entry in os.listdir(os.path.join(root, layer)):
            if os.path.isdir(os.path.join(root, layer, entry)):
                if entry in owners:
                    print(f"folder name {entry} is used by {owners[entry]} and {layer}/{entry}")
                    return 1
                owners[entry] = f"{layer}/{entry}"
    problems = []
    edges = {}
    for layer, path in sorted(source_files(root)):
        text = open(path, encoding="utf-8").read()
        here = folder_of(root, path)
        rel = os.path.relpath(path, root)
        for target in INCLUDE.findall(text):
            first = target.split("/")[0]
            if first not in owners:
                continue  # own-folder includes ("ScanCommand.h"), generated files (moc)
            there = owners[first]
            there_layer = there.split("/")[0]
            if there_layer not in ALLOWED[layer]:
                problems.append(f'{rel}: {layer} includes "{target}" of the higher layer {there_layer}')
            if there != here:
                edges.setdefault(here, {}).setdefault(there, rel)
        if layer == "core" and QT_HEADER.search(text):
            problems.append(f"{rel}: core includes Qt <{QT_HEADER.search(text).group(1)}>")
        if layer == "app" and GUI_HEADER.search(text):
            problems.append(f"{rel}: app includes the GUI header <{GUI_HEADER.search(text).group(1)}>")
    # cycles between folders: a depth-first search that reports each back edge with the loop it closes
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == 1:
                loop = stack[stack.index(nxt):] + [nxt]
                hops = ", ".join(f"{a} -> {b} ({edges[a][b]})" for a, b in zip(loop, loop[1:]))
                problems.append(f"include cycle: {hops}")
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2

    for node in sorted(edges):
        if node not in state:
            visit(node)
    for line in problems:
        print(line)
    if problems:
        return 1
    print(f"layers and folders are acyclic: {sum(len(v) for v in edges.values())} folder edges checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
