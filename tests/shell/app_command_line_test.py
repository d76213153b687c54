#!/usr/bin/env python3
"""`ferrulo --help` and `--version` answer on standard output with status 0, even without a display; a
command line that cannot be used is refused with status 2 on standard error, before any window shows."""
import os
import subprocess
import sys
import tempfile
import unittest

APP = None
VERSION = None


def run_app(*args, platform=None):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    if platform:
        env["QT_QPA_PLATFORM"] = platform
    with tempfile.TemporaryDirectory() as home:
        env.update(HOME=home, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=home)
        return subprocess.run([APP, *args], capture_output=True, timeout=60, env=env)


class HelpAndVersion(unittest.TestCase):
    def test_help_without_display(self):
        for option in ("--help", "-h", "--help-all"):
            with self.subTest(option=option):
                result = run_app(option)
                self.assertEqual(result.returncode, 0, result.stderr)
                out = result.stdout.decode()
                self.assertTrue(out.startswith("Usage: "), out)
                for listed in ("--snapshot", "--version", "--help"):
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
                 (("--size", "800x600"), "size without snapshot")]
        for args, why in cases:
            with self.subTest(why=why):
                result = run_app(*args, platform="offscreen")
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertTrue(result.stderr.startswith(b"ferrulo: "), result.stderr)


if __name__ == "__main__":
    APP, VERSION = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
