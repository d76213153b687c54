#!/usr/bin/env python3
"""`ferrulo-cli --help` and `--version` answer on standard output with status 0, as GNU programs do; usage
errors still go to standard error with status 2."""
import subprocess
import sys
import unittest

CLI = None
VERSION = None


def run_cli(*args):
    return subprocess.run([CLI, *args], capture_output=True, timeout=60)


class HelpAndVersion(unittest.TestCase):
    def test_help_goes_to_standard_output(self):
        for option in ("--help", "-h"):
            with self.subTest(option=option):
                result = run_cli(option)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stderr, b"")
                self.assertTrue(result.stdout.startswith(b"Usage: ferrulo-cli scan [--json] "))
                self.assertIn(b"--version", result.stdout)

    def test_version_names_program_package_and_version(self):
        result = run_cli("--version")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b"")
        lines = result.stdout.decode().splitlines()
        self.assertEqual(lines[0], "ferrulo-cli (Ferrulo) " + VERSION)
        self.assertTrue(lines[1].startswith("Copyright"))

    def test_bad_usage_goes_to_standard_error(self):
        # (arguments, why it is bad)
        cases = [((), "no command"), (("--version", "scan"), "version with more"),
                 (("scan", "--version"), "version is not a scan option"), (("frobnicate",), "unknown command")]
        for args, why in cases:
            with self.subTest(why=why):
                result = run_cli(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertIn(b"Usage: ferrulo-cli", result.stderr)


if __name__ == "__main__":
    CLI, VERSION = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
