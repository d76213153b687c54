#!/usr/bin/env python3
"""Writes a deterministic folder tree for scan benchmarks.

The same arguments always give the same tree: folder shapes, names, extensions and sizes come from one
seeded generator. About `--shared` of the files bear a name that another file of the tree bears too (in
pairs), the rest have names of their own. Files are sparse (truncated to their size), so a tree of a
million files costs little disk.
"""
import argparse
import os
import random

EXTENSIONS = [".txt", ".jpg", ".png", ".mp3", ".avi", ".zip", ".cpp", ".h", ".docx", ".pdf", ".html",
              ".db", ".log", ".ini", ".exe", ".so", "", ".dat", ".json", ".xml"]
FILES_PER_FOLDER = 24
FOLDERS_PER_FOLDER = 6


def make_tree(root, files, shared, seed):
    rng = random.Random(seed)
    # Names: unique ones and pairs; shuffled so that the two files of a pair land in different folders.
    names = []
    pair_count = int(files * shared) // 2
    for i in range(pair_count):
        name = "shared_%07d%s" % (i, rng.choice(EXTENSIONS))
        names.append(name)
        names.append(name)
    for i in range(files - 2 * pair_count):
        names.append("file_%07d_%04x%s" % (i, rng.randrange(1 << 16), rng.choice(EXTENSIONS)))
    rng.shuffle(names)

    os.makedirs(root, exist_ok=True)
    # Breadth-first folders, each holding a slice of the names; a folder never repeats a name.
    queue = [root]  # folders are made when their turn comes, so none stays empty
    position = 0
    folder_number = 0
    while position < len(names):
        folder = queue.pop(0)
        os.makedirs(folder, exist_ok=True)
        taken = set()
        for _ in range(FILES_PER_FOLDER):
            if position >= len(names):
                break
            name = names[position]
            if name in taken:
                break
            taken.add(name)
            position += 1
            path = os.path.join(folder, name)
            with open(path, "wb") as handle:
                handle.truncate(rng.randrange(1 << 20))
        for _ in range(FOLDERS_PER_FOLDER):
            folder_number += 1
            queue.append(os.path.join(folder, "dir_%06d" % folder_number))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True, help="folder to create (must not exist yet)")
    parser.add_argument("--files", type=int, required=True)
    parser.add_argument("--shared", type=float, default=0.5, help="fraction of files that share a name")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if os.path.exists(args.out):
        parser.error("%s exists already" % args.out)
    make_tree(args.out, args.files, args.shared, args.seed)


if __name__ == "__main__":
    main()
