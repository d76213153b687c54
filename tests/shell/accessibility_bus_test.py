#!/usr/bin/env python3
"""What a screen reader gets over the accessibility bus: `ferrulo` runs under an X server of its own (Xvfb)
with a private session bus, which starts the AT-SPI bus; the tree is read with pyatspi, as Orca reads it."""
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


class AccessibilityBusTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="ferrulo-a11y-")
        cls.processes = []
        try:
            cls.start_desktop()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def start_desktop(cls):
        # Everything the bus starts (the AT-SPI bus and its registry) keeps its sockets in this test's folder, so
        # that runs side by side do not meet.
        private = dict(os.environ, HOME=cls.work, XDG_RUNTIME_DIR=cls.work,
                       XDG_CONFIG_HOME=os.path.join(cls.work, "config"))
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
        config = os.path.join(cls.work, "config", "Kolvera CORPORATION")
        os.makedirs(config)
        # Neither the tour nor the scan dialog: the main window alone, as after a first start.
        with open(os.path.join(config, "Ferrulo v2.17.conf"), "w") as settings:
            settings.write("[Workspace]\nShowFoldersAndDrivesDlgOnStartup=0\nShowProductTour=0\n")
        cls.spawn([APP], env=dict(private, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=address, QT_QPA_PLATFORM="xcb",
                                  QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))

        global pyatspi
        warnings.simplefilter("ignore", DeprecationWarning) # pyatspi's own calls into Atspi
        import pyatspi
        cls.application = None
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            cls.application = next((a for a in pyatspi.Registry.getDesktop(0)
                                    if a is not None and "Ferrulo" in (a.name or "")), None)
            frame = cls.application[0] if cls.application is not None and cls.application.childCount else None
            if frame is not None and frame.childCount > 3:
                break
            time.sleep(0.3)
        if cls.application is None:
            raise RuntimeError("Ferrulo did not show up on the accessibility bus")
        time.sleep(1) # the window's last panes settle after the first paint
        cls.nodes = []
        cls.walk(cls.application, None)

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

    @classmethod
    def walk(cls, node, parent, depth=0):
        """(node, role, name, description, parent) for every node showing on screen; list rows are left out."""
        if depth > 30:
            return
        role = node.getRoleName()
        states = node.getState()
        if parent is not None and not states.contains(pyatspi.STATE_SHOWING):
            return
        cls.nodes.append((node, role, node.name or "", node.description or "", parent))
        if role in ("list", "tree", "table", "tree table"):
            return
        for child in node:
            if child is not None:
                cls.walk(child, node, depth + 1)

    def named(self, role, name):
        return [node for node, r, n, _, _ in self.nodes if r == role and n == name]

    def test_every_interactive_object_is_named(self):
        unnamed = [f"{role} under {parent.getRoleName()} '{parent.name}'" for _, role, name, _, parent in self.nodes
                   if role in INTERACTIVE and not name.strip()]
        self.assertEqual(unnamed, [])
        self.assertGreater(len(self.nodes), 50)

    def test_no_markup_in_descriptions(self):
        marked = [f"{role} '{name}': {description}" for _, role, name, description, _ in self.nodes
                  if "<" in description]
        self.assertEqual(marked, [])

    def test_header_figures_are_text(self):
        for caption in ("Originals", "Duplicates", "Duplicate Size"):
            with self.subTest(caption=caption):
                labels = [node for node, role, name, _, _ in self.nodes
                          if role == "label" and name.startswith(caption + ": ")]
                self.assertEqual(len(labels), 1)
                text = labels[0].queryText()
                figure = text.getText(0, text.characterCount)
                self.assertEqual(labels[0].name, f"{caption}: {figure}")
                self.assertRegex(figure, r"^[0-9][0-9,.]*( [KMGT]?B)?$")
        # No group is shown yet: the file name's label is its caption alone.
        self.assertEqual(len(self.named("label", "File")), 1)

    def test_panes_parts_are_named(self):
        for role, name in (("list", "Scan messages"), ("list", "Groups"),
                           ("list", "Duplicate Files"), ("tree", "Members of the group"),
                           ("split pane", "Group members and user guide")):
            with self.subTest(name=name):
                self.assertEqual(len(self.named(role, name)), 1)
        self.assertTrue(any(name == "Size grip" for _, _, name, _, _ in self.nodes))
        self.assertTrue(any(name == "Splitter handle" for _, _, name, _, _ in self.nodes))
        owners = [parent for _, role, _, _, parent in self.nodes if role == "scroll bar"]
        self.assertTrue(owners)
        self.assertTrue(all(owner.name for owner in owners))

    def test_guide_is_a_document_with_links(self):
        guides = self.named("document frame", "User guide")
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
        deadline = time.monotonic() + 20
        while guide.description == first_title and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertNotEqual(guide.description, first_title)


if __name__ == "__main__":
    APP = sys.argv.pop(1)
    unittest.main()
