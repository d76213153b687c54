#!/usr/bin/env python3
"""`ferrulo --help` and `--version` answer on standard output with status 0, and a command line that cannot be
used is refused with status 2 on standard error, all without a display."""
import os
import subprocess
import sys
import tempfile
import unittest

APP = None
VERSION = None


def run_app(*args):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    with tempfile.TemporaryDirectory() as home:
        env.update(HOME=home, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=home)
        return subprocess.run([APP, *args], capture_output=True, timeout=60, env=env)


class HelpAndVersion(unittest.TestCase):
    def test_help_without_display(self):
        for option in ("--help", "-h", "--help-all", "-hv"):
            with self.subTest(option=option):
                result = run_app(option)
                self.assertEqual(result.returncode, 0, result.stderr)
                out = result.stdout.decode()
                self.assertTrue(out.startswith("Usage: %s [options] [file]\n" % APP), out)
                for listed in ("--snapshot", "--version", "--help", "--new-instance"):
                    self.assertIn(listed, out)

    def test_version_without_display(self):
        for option in ("--version", "-v"):
            with self.subTest(option=option):
                result = run_app(option)
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stdout.decode().splitlines()
                self.assertEqual(lines[0], "ferrulo (Ferrulo) " + VERSION)
                self.assertTrue(lines[1].startswith("Copyright"))

    def test_bad_command_line_is_refused(self):
        # (arguments, why it is bad); none of them may open a window
        cases = [(("--frobnicate",), "unknown option"), (("a", "b"), "two files"),
                 (("--size", "800x600"), "size without snapshot"), (("--snapshot",), "snapshot without file"),
                 (("--snapshot", "x.png", "--look", "blue"), "look not a number"),
                 (("--snapshot", "x.png", "--look", "999"), "unknown look"),
                 (("--snapshot", "x.png", "--compare-contents"), "nothing scanned to compare"),
                 (("--widget", "membersView"), "widget without snapshot")]
        for args, why in cases:
            with self.subTest(why=why):
                result = run_app(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, b"")
                lines = [line for line in result.stderr.decode().splitlines() if not line.startswith("QStandardPaths")]
                self.assertTrue(lines[0].startswith("ferrulo: "), lines)
                self.assertEqual(lines[1], "Try 'ferrulo --help' for more information.")

    def test_snapshot_still_draws_the_window(self):
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "window.png")
            result = run_app("--snapshot", picture, "--size", "640x480")
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(picture, "rb") as png:
                self.assertEqual(png.read(8), b"\x89PNG\r\n\x1a\n")

    def test_snapshot_of_a_part_with_compared_contents(self):
        with tempfile.TemporaryDirectory() as folder:
            tree = os.path.join(folder, "tree")
            for sub, content in (("a", b"same"), ("b", b"same"), ("c", b"diff")):
                os.makedirs(os.path.join(tree, sub))
                with open(os.path.join(tree, sub, "file.txt"), "wb") as f:
                    f.write(content)
            picture = os.path.join(folder, "members.png")
            result = run_app("--snapshot", picture, "--size", "1600x900", "--scan-folder", tree,
                             "--compare-contents", "--widget", "membersView")
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(picture, "rb") as png:
                header = png.read(24)
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
            # The part, not the whole window.
            self.assertLess(int.from_bytes(header[16:20], "big"), 1600)
            # A folder without duplicates leaves nothing to compare: the picture is still taken.
            empty = os.path.join(folder, "empty")
            os.makedirs(empty)
            result = run_app("--snapshot", picture, "--scan-folder", empty, "--compare-contents")
            self.assertEqual(result.returncode, 0, result.stderr)
            result = run_app("--snapshot", picture, "--widget", "noSuchPart")
            self.assertEqual(result.returncode, 1)
            self.assertIn(b"noSuchPart", result.stderr)


if __name__ == "__main__":
    APP, VERSION = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
