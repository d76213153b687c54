#!/usr/bin/env python3
"""What a screen reader gets over the accessibility bus: `ferrulo` runs under an X server of its own (Xvfb)
with a private session bus, which starts the AT-SPI bus; the tree is read and driven with pyatspi, as Orca
reads it. The scan dialog opens at start with a folder of the project file, OK is pressed over the bus, and
the window then shows the scan's figures."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

APP = None

# Roles a user acts on: each must carry a name.
INTERACTIVE = {"push button", "toggle button", "check box", "radio button", "combo box", "list", "tree", "table",
               "tree table", "page tab", "page tab list", "link", "scroll bar", "text", "spin button", "slider",
               "document frame", "split pane"}


def wait_for(what, condition, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = condition()
        except Exception: # a node that went away while it was read: ask again
            found = None
        if found:
            return found
        time.sleep(0.2)
    raise AssertionError(f"timed out waiting for {what}")


def walk(node, parent=None, depth=0):
    """(node, role, name, description, parent) for every node showing on screen; list rows are left out."""
    if depth > 30:
        return []
    role = node.getRoleName()
    if parent is not None and not node.getState().contains(pyatspi.STATE_SHOWING):
        return []
    nodes = [(node, role, node.name or "", node.description or "", parent)]
    if role not in ("list", "tree", "table", "tree table"):
        for child in node:
            if child is not None:
                nodes += walk(child, node, depth + 1)
    return nodes


def find(nodes, role, name):
    return [node for node, r, n, _, _ in nodes if r == role and n == name]


def write(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(content)


class AccessibilityBusTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="ferrulo-a11y-")
        cls.processes = []
        try:
            cls.start_desktop()
            cls.scan_through_the_dialog()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def start_desktop(cls):
        # Everything the bus starts (the AT-SPI bus and its registry) keeps its sockets in this test's folder, so
        # that runs side by side do not meet.
        config = os.path.join(cls.work, "config")
        private = dict(os.environ, HOME=cls.work, XDG_RUNTIME_DIR=cls.work, XDG_CONFIG_HOME=config)
        xvfb = cls.spawn(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                         stdout=subprocess.PIPE, env=private)
        display = ":" + xvfb.stdout.readline().decode().strip()
        bus = cls.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                        env=private)
        address = bus.stdout.readline().decode().strip()
        if display == ":" or not address:
            raise RuntimeError("the X server or the session bus did not start")
        # pyatspi finds the accessibility bus through the session bus; both must be known before it loads.
        os.environ.update(DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=address)

        # Two groups: report.txt three times (two duplicates), photo.jpg twice (one duplicate).
        cls.tree = os.path.join(cls.work, "tree")
        for folder, name, content in (("one", "report.txt", "q"), ("two", "report.txt", "q"),
                                      ("three", "report.txt", "older"), ("one", "photo.jpg", "j"),
                                      ("two", "photo.jpg", "j")):
            write(os.path.join(cls.tree, folder, name), content)
        # No tour; the scan dialog opens at start with the project file's folder, which lies in the folder
        # the program starts in.
        write(os.path.join(config, "Kolvera CORPORATION", "Ferrulo v2.17.conf"),
              "[Workspace]\nShowFoldersAndDrivesDlgOnStartup=1\nShowProductTour=0\n")
        project = os.path.join(cls.work, "project")
        write(os.path.join(project, "Untitled.ini"),
              f"[AdditionalPaths]\nAdditional_Paths_Count=1\nAdditional_Path_000={cls.tree}\n")
        cls.spawn([APP], cwd=project, env=dict(private, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=address,
                                               QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))

        global pyatspi
        warnings.simplefilter("ignore", DeprecationWarning) # pyatspi's own calls into Atspi
        import pyatspi
        cls.application = wait_for("Ferrulo on the accessibility bus", lambda: next(
            (a for a in pyatspi.Registry.getDesktop(0) if a is not None and "Ferrulo" in (a.name or "")), None))

    @classmethod
    def scan_through_the_dialog(cls):
        dialog = wait_for("the scan dialog", lambda: next(
            (window for window in cls.application if window is not None and window.getRoleName() == "dialog"), None))
        # The folder is listed 400 ms after the dialog opens, and its scan starts with it.
        wait_for("the project's folder in the dialog", lambda: any(
            cls.tree in (node.name or "") for node, role, *_ in walk(dialog) for node in node
            if role == "tree" and node is not None))
        cls.dialog_nodes = walk(dialog)
        ok = find(cls.dialog_nodes, "push button", "OK")
        if len(ok) != 1:
            raise AssertionError("the scan dialog has no single OK button")
        ok[0].queryAction().doAction(0)
        frame = cls.application[0]
        wait_for("the scan's figures in the header", lambda: any(
            name == "Originals: 2" for _, role, name, *_ in walk(frame) if role == "label"))
        cls.nodes = walk(frame)

    @classmethod
    def spawn(cls, command, **kwargs):
        process = subprocess.Popen(command, stderr=subprocess.DEVNULL, **kwargs)
        cls.processes.append(process)
        return process

    @classmethod
    def tearDownClass(cls):
        for process in reversed(cls.processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            if process.stdout is not None:
                process.stdout.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_every_interactive_object_is_named(self):
        for window, nodes in (("main window", self.nodes), ("scan dialog", self.dialog_nodes)):
            with self.subTest(window=window):
                unnamed = [f"{role} under {parent.getRoleName()} '{parent.name}'"
                           for _, role, name, _, parent in nodes if role in INTERACTIVE and not name.strip()]
                self.assertEqual(unnamed, [])
                self.assertGreater(len(nodes), 10)

    def test_tooltips_are_plain_descriptions(self):
        for window, nodes in (("main window", self.nodes), ("scan dialog", self.dialog_nodes)):
            with self.subTest(window=window):
                marked = [f"{role} '{name}': {description}" for _, role, name, description, _ in nodes
                          if "<" in description]
                self.assertEqual(marked, [])
        # The scan dialog's tooltips are rich text; their words reach the screen reader (as read while it was open).
        drives = [description for _, role, name, description, _ in self.dialog_nodes
                  if role == "tree" and name == "Logical Disk Drives"]
        self.assertEqual(len(drives), 1)
        self.assertTrue(drives[0].startswith("Double-click on any Logical Disk Drive"), drives[0])

    def test_header_figures_are_text_that_follows_the_scan(self):
        for caption, expected in (("Originals", "2"), ("Duplicates", "3"), ("Duplicate Size", None)):
            with self.subTest(caption=caption):
                labels = [node for node, role, name, _, _ in self.nodes
                          if role == "label" and name.startswith(caption + ": ")]
                self.assertEqual(len(labels), 1)
                text = labels[0].queryText()
                figure = text.getText(0, text.characterCount)
                self.assertEqual(labels[0].name, f"{caption}: {figure}")
                if expected is not None:
                    self.assertEqual(figure, expected)
                else:
                    self.assertRegex(figure, r"^[1-9][0-9]* B$")

    def test_panes_parts_are_named(self):
        for role, name in (("list", "Scan messages"), ("list", "Groups"), ("list", "Duplicate Files"),
                           ("tree", "Members of the group"), ("split pane", "Group members and user guide")):
            with self.subTest(name=name):
                self.assertEqual(len(find(self.nodes, role, name)), 1)
        self.assertTrue(any(name == "Size grip" for _, _, name, _, _ in self.nodes))
        self.assertTrue(any(name == "Splitter handle" for _, _, name, _, _ in self.nodes))
        owners = [parent for _, role, _, _, parent in self.nodes if role == "scroll bar"]
        self.assertTrue(owners)
        self.assertTrue(all(owner.name for owner in owners))

    def test_guide_is_a_document_with_links(self):
        guides = find(self.nodes, "document frame", "User guide")
        self.assertEqual(len(guides), 1)
        guide = guides[0]
        text = guide.queryText()
        self.assertIn("Ferrulo", text.getText(0, text.characterCount))
        links = [child for child in guide if child is not None and child.getRoleName() == "link"]
        self.assertGreater(len(links), 2)
        for link in links:
            self.assertTrue(link.name.strip())
            self.assertTrue(link.description.startswith("qrc:/guide/"), link.description)
            action = link.queryAction()
            self.assertEqual([action.getName(i).lower() for i in range(action.nActions)], ["press"])
        # Pressed over the bus, a link opens its page: the document's description is the page's title.
        first_title = guide.description
        other = next(link for link in links if "index.html" not in link.description)
        other.queryAction().doAction(0)
        wait_for("the linked page", lambda: guide.description != first_title, 20)


if __name__ == "__main__":
    APP = os.path.abspath(sys.argv.pop(1))
    unittest.main()
