#!/usr/bin/env python3
"""The include checker over small made-up trees (each case one fault, or none), then over the real tree."""
import os
import subprocess
import sys
import tempfile

checker, source_root = sys.argv[1], sys.argv[2]

BASE = {
    "core/scan/GroupIndex.h": "#pragma once\n#include <vector>\n",
    "core/report/Format.h": '#include "scan/GroupIndex.h"\n',
    "app/models/Model.h": '#include "report/Format.h"\n#include <QAbstractListModel>\n',
    "ui/panes/Pane.h": '#include "models/Model.h"\n#include <QWidget>\n',
    "ui/frame/Frame.h": '#include "panes/Pane.h"\n',
    "cli/Command.cpp": '#include "Command.h"\n#include "report/Format.h"\n',
}
CASES = [
    # name, files added or replaced, the text the checker must print (None: must pass)
    ("clean tree", {}, None),
    ("core includes app", {"core/scan/Bad.cpp": '#include "models/Model.h"\n'}, "of the higher layer app"),
    ("app includes ui", {"app/models/Bad.cpp": '#include "panes/Pane.h"\n'}, "of the higher layer ui"),
    ("cli includes app", {"cli/Bad.cpp": '#include "models/Model.h"\n'}, "of the higher layer app"),
    ("core includes Qt", {"core/report/Bad.cpp": "#include <QString>\n"}, "core includes Qt <QString>"),
    ("app includes widgets", {"app/models/Bad.cpp": "#include <QWidget>\n"}, "app includes the GUI header"),
    ("app includes QtGui", {"app/models/Bad.h": "#include <QIcon>\n"}, "app includes the GUI header"),
    ("two folders include each other", {"ui/panes/Back.cpp": '#include "frame/Frame.h"\n'}, "include cycle"),
    ("a loop of three folders", {"ui/dialogs/D.h": '#include "frame/Frame.h"\n',
                                 "ui/panes/P.cpp": '#include "dialogs/D.h"\n'}, "include cycle"),
    ("a folder name in two layers", {"app/scan/Other.h": "#pragma once\n"}, "is used by"),
]

failures = 0
for name, extra, expected in CASES:
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**BASE, **extra}.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        run = subprocess.run([sys.executable, checker, root], capture_output=True, text=True)
        passed = (run.returncode == 0) if expected is None else (run.returncode == 1 and expected in run.stdout)
        if not passed:
            failures += 1
            print(f"FAIL {name}: exit {run.returncode}\n{run.stdout}{run.stderr}")

real = subprocess.run([sys.executable, checker, source_root], capture_output=True, text=True)
print(real.stdout, end="")
if real.returncode != 0:
    failures += 1
    print("FAIL the source tree breaks the layering above")
sys.exit(1 if failures else 0)
