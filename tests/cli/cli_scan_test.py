#!/usr/bin/env python3
"""End-to-end tests of `ferrulo-cli scan`: the report is checked against an independent count of a
temporary folder tree made here."""
import json
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time
import unittest

CLI = None


def run_cli(*args, timeout=120):
    return subprocess.run([CLI, *args], capture_output=True, timeout=timeout)


def member_bytes(group, key):
    """The exact bytes of a group's path list, rebuilt from the U+FFFD text and the hex twin."""
    texts = group[key]
    hexes = group.get(key + "Hex", [None] * len(texts))
    return [bytes.fromhex(h) if h is not None else t.encode("utf-8") for t, h in zip(texts, hexes)]


def independent_count(roots):
    """Every regular file below each root as a walk that never enters links or other file systems sees
    it: links to files count under the link's name; FIFOs, sockets and broken links do not count."""
    files = []  # (root, full path bytes, name bytes, size)
    for root in roots:
        device = os.stat(root).st_dev
        for folder, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs
                       if not os.path.islink(os.path.join(folder, d))
                       and os.stat(os.path.join(folder, d)).st_dev == device]
            for name in names:
                path = os.path.join(folder, name)
                try:
                    st = os.stat(path)
                except FileNotFoundError:
                    continue
                if os.path.isfile(path) and not os.path.isdir(path) and (st.st_mode & 0o170000) == 0o100000:
                    files.append((root, path, name, st.st_size))
    return files


def wait_for_interrupt_handler(pid):
    """Waits until the process catches SIGINT, so that the signal asks it to stop instead of killing it."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/status" % pid) as status:
                for line in status:
                    if line.startswith("SigCgt:") and int(line.split()[1], 16) & (1 << (signal.SIGINT - 1)):
                        return
        except FileNotFoundError:
            return  # already ended; the caller sees how
        time.sleep(0.001)


class TreeFixture(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.base = os.fsencode(self.temp.name)

    def tearDown(self):
        self.temp.cleanup()

    def make_file(self, relative, size=0, pause=0.0):
        path = os.path.join(self.base, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as handle:
            handle.write(b"x" * size)
        if pause:
            time.sleep(pause)  # creation times a few milliseconds apart decide the original
        return path


class ScanReportTest(TreeFixture):
    def build_tree(self):
        self.make_file(b"A/a.txt", 10, pause=0.02)
        self.make_file(b"B/x/a.txt", 20, pause=0.02)
        self.make_file(b"A/sub/Photo.JPG", 300, pause=0.02)
        self.make_file(b"B/Photo.JPG", 400)
        self.make_file(b"A/A.txt", 5)
        self.make_file(b"A/report", 1)
        self.make_file(b"A/report.txt", 2)
        self.make_file(b"A/with blank .txt", 3)
        self.make_file(b"B/with blank .txt", 3)
        self.make_file(b"A/line\nbreak.log", 4)
        self.make_file(b"B/line\nbreak.log", 4)
        self.make_file(b"A/caf\xe9.txt", 6)
        self.make_file(b"B/caf\xe9.txt", 7)
        self.make_file(b"A/.profile", 8)
        self.make_file(b"B/.profile", 8)
        self.make_file(b"A/notes.", 9)
        self.make_file(b"B/notes.", 9)
        # Names that agree in their first 16 bytes or more, or differ only in case, still sort by every byte.
        for name in (b"long-common-prefix-b.txt", b"long-common-prefix-a.txt", b"long-common-prefix",
                     b"Long-common-prefix-a.txt", b"\xc3\xa9t\xc3\xa9-long-common-prefix.txt"):
            self.make_file(b"A/" + name, 1)
            self.make_file(b"B/" + name, 1)
        os.symlink(b"a.txt", os.path.join(self.base, b"A/link.txt"))
        os.symlink(b"nowhere", os.path.join(self.base, b"A/broken.txt"))
        os.symlink(b"..", os.path.join(self.base, b"A/sub/loop"))
        os.mkfifo(os.path.join(self.base, b"B/pipe.txt"))
        self.roots = [os.path.join(self.base, b"A/"), os.path.join(self.base, b"B/")]

    def scan_json(self, roots):
        result = run_cli("scan", "--json", *[os.fsdecode(r) for r in roots])
        document = json.loads(result.stdout.decode("utf-8"))
        return result, document

    def test_json_matches_an_independent_count(self):
        self.build_tree()
        result, document = self.scan_json(self.roots)
        self.assertEqual(result.returncode, 0, result.stderr)
        files = independent_count(self.roots)

        # Roots: each one's own files and bytes.
        self.assertEqual(len(document["roots"]), 2)
        for root, reported in zip(self.roots, document["roots"]):
            own = [f for f in files if f[0] == root]
            self.assertEqual(reported["path"].encode(), root)
            self.assertEqual(reported["state"], "COMPLETED")
            self.assertEqual(reported["filesFound"], len(own))
            self.assertEqual(reported["totalBytes"], sum(f[3] for f in own))

        # Totals and groups: by name, in unsigned byte order.
        by_name = {}
        for _, path, name, size in files:
            by_name.setdefault(name, []).append((path, size))
        totals = document["totals"]
        self.assertEqual(totals["groups"], len(by_name))
        self.assertEqual(totals["duplicates"], sum(len(m) - 1 for m in by_name.values() if len(m) > 1))
        self.assertEqual(totals["allBytes"], sum(size for _, _, _, size in files))
        shared = sorted(name for name, members in by_name.items() if len(members) > 1)
        reported_names = [bytes.fromhex(g["nameHex"]) if "nameHex" in g else g["name"].encode()
                          for g in document["groups"]]
        self.assertEqual(reported_names, shared)
        for name, group in zip(shared, document["groups"]):
            self.assertEqual(sorted(member_bytes(group, "members")), sorted(p for p, _ in by_name[name]))
            self.assertEqual(group["totalSize"], sum(s for _, s in by_name[name]))
        self.assertEqual(sum(c["fileCount"] for c in document["categories"]), len(files))
        self.assertEqual(len(document["categories"]), 12)

        groups = dict(zip(shared, document["groups"]))
        # The file made first is the original.
        self.assertEqual(groups[b"a.txt"]["original"].encode(), os.path.join(self.base, b"A/a.txt"))
        self.assertEqual(groups[b"Photo.JPG"]["original"].encode(), os.path.join(self.base, b"A/sub/Photo.JPG"))
        # Categories by extension: upper case still Graphics; no extension, leading and trailing dots: Other.
        self.assertEqual(groups[b"Photo.JPG"]["category"], 2)
        for name in (b".profile", b"notes."):
            self.assertEqual(groups[name]["category"], 11)
        graphics = document["categories"][2]
        self.assertEqual((graphics["name"], graphics["duplicateCount"], graphics["duplicateSize"]),
                         ("Graphics", 1, 700))
        # Bytes that are not UTF-8 survive through the hex twin.
        self.assertIn("nameHex", groups[b"caf\xe9.txt"])
        self.assertIn("\ufffd", groups[b"caf\xe9.txt"]["name"])

    def test_text_report_carries_summary_lines_and_marks_originals(self):
        self.build_tree()
        result = run_cli("scan", *[os.fsdecode(r) for r in self.roots])
        self.assertEqual(result.returncode, 0, result.stderr)
        text = result.stdout
        self.assertIn(b"Graphics :: Original Files: 1. Duplicates 1. Duplicate Sizes: 700 Bytes.\n", text)
        self.assertIn(b"    * " + os.path.join(self.base, b"A/a.txt") + b"  (original)\n", text)
        self.assertIn(b"      " + os.path.join(self.base, b"B/x/a.txt") + b"\n", text)
        self.assertIn(b"COMPLETED", text)

    def test_bad_roots_end_with_errors_and_exit_status_one(self):
        self.build_tree()
        cases = {
            "missing folder": os.path.join(self.base, b"does-not-exist"),
            "a file": os.path.join(self.base, b"A/a.txt"),
        }
        for label, bad in cases.items():
            with self.subTest(label):
                result, document = self.scan_json([self.roots[1], bad])
                self.assertEqual(result.returncode, 1)
                states = [r["state"] for r in document["roots"]]
                self.assertEqual(states, ["COMPLETED", "FINISHED [w/Errors]"])
                self.assertEqual(document["roots"][1]["filesFound"], 0)
                self.assertGreater(document["roots"][0]["filesFound"], 0)

    def test_text_report_shows_control_characters_escaped(self):
        self.build_tree()
        self.make_file(b"A/forged\n    * fake  (original)", 1)
        self.make_file(b"B/forged\n    * fake  (original)", 1)
        self.make_file(b"A/\x1b]0;owned\x07\x1b[2J.txt", 1)
        self.make_file(b"B/\x1b]0;owned\x07\x1b[2J.txt", 1)
        result = run_cli("scan", *[os.fsdecode(r) for r in self.roots])
        self.assertEqual(result.returncode, 0, result.stderr)
        text = result.stdout
        for byte in range(0x20):
            if byte != 0x0A:
                self.assertNotIn(bytes([byte]), text)
        text.decode("utf-8")  # the report is valid UTF-8 even where names are not
        lines = text.split(b"\n")
        # Every member line starts as the report starts it: nobody can forge one through a name.
        self.assertFalse([line for line in lines if line.startswith(b"    * fake")])
        shown = os.path.join(self.base, b"B/line\\nbreak.log")
        self.assertTrue([line for line in lines if line in (b"      " + shown, b"    * " + shown + b"  (original)")])
        self.assertIn(b"  \\x1B]0;owned\\x07\\x1B[2J.txt (Old Documents, 2 bytes, +1 duplicates)", lines)
        self.assertIn(b"caf\\xE9.txt", text)

    def test_root_through_a_link_and_dot_dot_is_the_folder_the_kernel_reaches(self):
        self.build_tree()
        os.symlink(os.path.join(self.base, b"B/x"), os.path.join(self.base, b"to-x"))
        typed = os.path.join(self.base, b"to-x/..")
        result, document = self.scan_json([typed])
        self.assertEqual(result.returncode, 0, result.stderr)
        root = document["roots"][0]
        # B, where the link leads, not the folder the link lies in.
        self.assertEqual(root["filesFound"], len(independent_count([os.path.join(self.base, b"B/")])))
        self.assertEqual(root["path"].encode(), typed + b"/")
        self.assertEqual(root["resolvedPath"].encode(), os.path.join(self.base, b"B/"))
        a_txt = [g for g in document["groups"] if g["name"] == "a.txt"]
        self.assertEqual(a_txt, [])  # only B/x/a.txt is below B
        for group in document["groups"]:
            for member in member_bytes(group, "members"):
                self.assertTrue(member.startswith(os.path.join(self.base, b"B/")), member)

    def test_a_root_that_is_a_file_is_shown_as_a_file(self):
        self.build_tree()
        path = os.path.join(self.base, b"A/a.txt")
        result = run_cli("scan", os.fsdecode(path))
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"\n  " + path + b"\n", result.stdout)
        self.assertIn(b"Not a directory", result.stdout)

    def test_a_report_that_cannot_be_written_is_not_a_success(self):
        self.build_tree()
        roots = [os.fsdecode(r) for r in self.roots]
        cases = {
            "full disk, text": (["scan", *roots], "/dev/full"),
            "full disk, json": (["scan", "--json", *roots], "/dev/full"),
            "standard output closed": (["scan", "--json", *roots], None),
        }
        for label, (args, target) in cases.items():
            with self.subTest(label):
                if target is None:
                    result = subprocess.run([CLI, *args], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                            pass_fds=(), close_fds=True, timeout=60,
                                            preexec_fn=lambda: os.close(1))
                else:
                    with open(target, "wb") as sink:
                        result = subprocess.run([CLI, *args], stdout=sink, stderr=subprocess.PIPE, timeout=60)
                self.assertEqual(result.returncode, 3, result.stderr)
                self.assertIn(b"could not write the report", result.stderr)

    def test_verify_compares_each_duplicate_with_its_original(self):
        self.make_file(b"A/same.bin", 0)
        with open(os.path.join(self.base, b"A/same.bin"), "wb") as handle:
            handle.write(b"abc" * 100000)
        time.sleep(0.02)
        for folder, content in ((b"B", b"abc" * 100000), (b"C", b"abc" * 99999 + b"abd"), (b"D", b"abc")):
            path = self.make_file(folder + b"/same.bin")
            with open(path, "wb") as handle:
                handle.write(content)
        roots = [os.path.join(self.base, f) for f in (b"A", b"B", b"C", b"D")]
        result = run_cli("scan", "--json", "--verify", *[os.fsdecode(r) for r in roots])
        self.assertEqual(result.returncode, 0, result.stderr)
        group = json.loads(result.stdout)["groups"][0]
        states = {os.path.basename(os.path.dirname(p)): c for p, c in zip(member_bytes(group, "members"),
                                                                           group["content"])}
        self.assertEqual(states, {b"A": "Original", b"B": "Identical", b"C": "Differs", b"D": "Differs"})

        text = run_cli("scan", "--verify", *[os.fsdecode(r) for r in roots]).stdout
        self.assertIn(os.path.join(self.base, b"B/same.bin") + b"  [Identical]\n", text)
        self.assertIn(os.path.join(self.base, b"C/same.bin") + b"  [Differs]\n", text)
        # Without the option the report is as before.
        self.assertNotIn("content", json.loads(run_cli("scan", "--json", *[os.fsdecode(r) for r in roots]).stdout)
                         ["groups"][0])

    def test_exclusions_leave_folders_and_small_files_out_and_say_so(self):
        self.make_file(b"A/keep/a.txt", 10)
        self.make_file(b"A/node_modules/a.txt", 10)
        self.make_file(b"A/deep/.cache/a.txt", 10)
        self.make_file(b"A/tiny.txt", 1)
        self.make_file(b"B/a.txt", 10)
        self.make_file(b"B/tiny.txt", 1)
        roots = [os.fsdecode(os.path.join(self.base, f)) for f in (b"A", b"B")]
        result = run_cli("scan", "--json", "--exclude", "node_modules", "--exclude", ".c*", "--min-size", "2",
                         *roots)
        self.assertEqual(result.returncode, 0, result.stderr)
        document = json.loads(result.stdout)
        a, b = document["roots"]
        self.assertEqual(sorted(a["excludedFolders"]),
                         [os.fsdecode(os.path.join(self.base, p)) for p in (b"A/deep/.cache/", b"A/node_modules/")])
        self.assertEqual((a["filesFound"], a["smallFilesSkipped"]), (1, 1))
        self.assertEqual((b["filesFound"], b["smallFilesSkipped"]), (1, 1))
        self.assertEqual([g["name"] for g in document["groups"]], ["a.txt"])
        self.assertEqual(len(document["groups"][0]["members"]), 2)
        # Defaults leave nothing out.
        plain = json.loads(run_cli("scan", "--json", *roots).stdout)
        self.assertEqual(sum(r["filesFound"] for r in plain["roots"]), 6)
        self.assertEqual(plain["roots"][0]["excludedFolders"], [])

    def test_the_report_is_the_same_whatever_the_folders_in_flight(self):
        self.build_tree()
        for i in range(30):
            self.make_file(b"A/many/f%d/a.txt" % i, i)
            self.make_file(b"B/many/f%d/Photo.JPG" % i, i)
        # One root: with two, which root's file of a name comes first (and so which root counts the duplicate)
        # depends on how the roots' workers run.
        roots = [os.fsdecode(self.base)]
        reports = {}
        for count in ("1", "2", "8", "32"):
            for form in ("--json", "--verify"):
                result = run_cli("scan", "--in-flight", count, form, *roots)
                self.assertEqual(result.returncode, 0, result.stderr)
                reports.setdefault(form, {})[count] = result.stdout
        for form, by_count in reports.items():
            with self.subTest(form=form):
                self.assertEqual(len(set(by_count.values())), 1, "reports differ between walker counts")
        # Members are listed in the byte order of their paths.
        for group in json.loads(reports["--json"]["1"])["groups"]:
            paths = member_bytes(group, "members")
            self.assertEqual(paths, sorted(paths), group["name"])

    def test_relative_root_gives_full_paths(self):
        self.build_tree()
        result = subprocess.run([CLI, "scan", "--json", "A"], cwd=self.base, capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        document = json.loads(result.stdout)
        self.assertEqual(document["roots"][0]["path"].encode(), os.path.join(self.base, b"A/"))


def same_file(a, b):
    try:
        return os.path.samefile(a, b)
    except OSError:
        return False


class OverlappingRootsTest(TreeFixture):
    """A folder given twice, or inside another root, is walked once: no file is listed as a duplicate of
    itself, and a script that deletes what the report calls "Identical" never deletes the original."""

    def setUp(self):
        super().setUp()
        self.make_file(b"R/a/x.bin", 100, pause=0.02)
        self.make_file(b"R/b/x.bin", 100)
        self.make_file(b"R/ab/x.bin", 100)
        self.make_file(b"R/a/skip/in/y.txt", 5)
        self.make_file(b"R/b/y.txt", 5)
        os.symlink(b"R", self.path(b"to-R"))

    def path(self, relative):
        return os.path.join(self.base, relative)

    def shown(self, relative):
        return os.fsdecode(self.path(relative)) + "/"

    def skipped_line(self, skipped, relation, kept=None):
        if relation == "twice":
            return "ferrulo-cli: %s is given more than once; not scanned again." % self.shown(skipped)
        return "ferrulo-cli: %s is %s %s, which is scanned already; not scanned again." % (
            self.shown(skipped), "inside" if relation == "inside" else "the same folder as", self.shown(kept))

    def check_scan(self, roots, scanned, skipped, extra=()):
        """Scans with --verify in both formats: exit status 0, the roots walked, one line per root left out,
        and every group's original listed once, with no other name of the original's file called Identical."""
        args = ["--verify", *extra, *[os.fsdecode(self.path(r)) for r in roots]]
        result = run_cli("scan", "--json", *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.decode().splitlines(), skipped)
        document = json.loads(result.stdout)
        self.assertEqual([r["path"] for r in document["roots"]], [self.shown(r) for r in scanned])
        self.assertTrue(all(r["state"] == "COMPLETED" for r in document["roots"]))
        text = run_cli("scan", *args)
        self.assertEqual((text.returncode, text.stderr.decode().splitlines()), (0, skipped))
        for group in document["groups"]:
            members = member_bytes(group, "members")
            original = group["original"].encode()
            self.assertEqual(len(members), len(set(members)), members)
            for member, content in zip(members, group["content"]):
                if member == original:
                    self.assertEqual(content, "Original")
                else:
                    self.assertEqual(content == "SameFile", same_file(member, original), (member, content))
        # Where two names of a file tie for the original, either may be it, so the text report is read alone.
        groups = []
        for line in text.stdout.split(b"\nGroups:\n")[1].split(b"\n"):
            if line.startswith(b"    "):
                groups[-1].append(line[len(b"    * "):])
            elif line:
                groups.append([])
        self.assertEqual(len(groups), len(document["groups"]))
        for members in groups:
            original = [m[:-len(b"  (original)")] for m in members if m.endswith(b"  (original)")][0]
            for path, _, content in (m.partition(b"  [") for m in members if not m.endswith(b"  (original)")):
                self.assertNotEqual(path, original)
                self.assertEqual(content == b"Same file]", same_file(path, original), (path, content))
        return document

    def test_a_root_inside_another_or_given_twice_is_scanned_once(self):
        cases = [
            # (label, roots, roots scanned, lines on standard error, extra options)
            ("inner after outer", [b"R", b"R/a"], [b"R"], [self.skipped_line(b"R/a", "inside", b"R")], ()),
            ("inner before outer", [b"R/a", b"R"], [b"R"], [self.skipped_line(b"R/a", "inside", b"R")], ()),
            ("two levels", [b"R/a/skip", b"R", b"R/a"], [b"R"],
             [self.skipped_line(b"R/a/skip", "inside", b"R"), self.skipped_line(b"R/a", "inside", b"R")], ()),
            ("same root twice", [b"R", b"R"], [b"R"], [self.skipped_line(b"R", "twice")], ()),
            ("same folder through a link", [b"R", b"to-R"], [b"R"],
             [self.skipped_line(b"to-R", "same", b"R")], ()),
            ("inside through a link", [b"to-R", b"R/a/../b"], [b"to-R"],
             [self.skipped_line(b"R/a/../b", "inside", b"to-R")], ()),
            # Not inside: a name that merely starts like the other root's.
            ("sibling with a longer name", [b"R/a", b"R/ab"], [b"R/a", b"R/ab"], [], ()),
            # The outer root's walk does not enter an excluded folder, so what lies below it is walked on its own.
            ("inside an excluded folder", [b"R", b"R/a/skip/in"], [b"R", b"R/a/skip/in"], [], ("--exclude", "skip")),
        ]
        documents = {}
        for label, roots, scanned, skipped, extra in cases:
            with self.subTest(label):
                documents[label] = self.check_scan(roots, scanned, skipped, extra)
        # Each file once, and the true copies still proven identical.
        x = [g for g in documents["inner after outer"]["groups"] if g["name"] == "x.bin"][0]
        self.assertEqual(sorted(member_bytes(x, "members")),
                         [self.path(p) for p in (b"R/a/x.bin", b"R/ab/x.bin", b"R/b/x.bin")])
        self.assertEqual(x["content"].count("Identical"), 2)

    def test_a_bind_mount_of_a_root_is_scanned_once(self):
        if os.geteuid() != 0:
            self.skipTest("bind mounts need root")
        os.makedirs(self.path(b"M"))
        os.makedirs(self.path(b"R/m"))
        mounted = []
        try:
            for source, target in ((b"R/a", b"M"), (b"R/a", b"R/m")):
                if subprocess.run(["mount", "--bind", self.path(source), self.path(target)],
                                  capture_output=True).returncode != 0:
                    self.skipTest("mount --bind is not permitted here")
                mounted.append(self.path(target))
            self.check_scan([b"R/a", b"M"], [b"R/a"], [self.skipped_line(b"M", "same", b"R/a")])
            # A mount inside a root is not walked by that root: it is scanned on its own, and its files are the
            # same files as those of the folder mounted there.
            document = self.check_scan([b"R", b"R/m"], [b"R", b"R/m"], [])
            x = [g for g in document["groups"] if g["name"] == "x.bin"][0]
            self.assertIn("SameFile", x["content"])
        finally:
            # Before the tree is removed, which would otherwise reach through the mounts.
            for target in reversed(mounted):
                subprocess.run(["umount", target], check=True)


class SameFileTest(TreeFixture):
    def test_links_to_the_original_are_the_same_file_never_identical(self):
        original = self.make_file(b"R/a/x.bin", 100, pause=0.02)
        os.makedirs(os.path.join(self.base, b"R/b"))
        os.link(original, os.path.join(self.base, b"R/b/x.bin"))
        os.makedirs(os.path.join(self.base, b"R/c"))
        os.symlink(b"../a/x.bin", os.path.join(self.base, b"R/c/x.bin"))
        self.make_file(b"R/d/x.bin", 100)
        root = os.fsdecode(os.path.join(self.base, b"R"))

        result = run_cli("scan", "--json", "--verify", root)
        self.assertEqual(result.returncode, 0, result.stderr)
        group = json.loads(result.stdout)["groups"][0]
        states = {os.path.basename(os.path.dirname(p)): c for p, c in zip(member_bytes(group, "members"),
                                                                           group["content"])}
        # A hard link and a symbolic link share the original's times, so any of the three names may be it.
        self.assertEqual(sorted(states[f] for f in (b"a", b"b", b"c")), ["Original", "SameFile", "SameFile"])
        self.assertEqual(states[b"d"], "Identical")

        text = run_cli("scan", "--verify", root).stdout
        shown = [line for line in text.split(b"\n") for folder in (b"a", b"b", b"c")
                 if line.endswith(os.path.join(b"R", folder, b"x.bin") + b"  [Same file]")]
        self.assertEqual(len(shown), 2, text)
        self.assertIn(os.path.join(self.base, b"R/d/x.bin") + b"  [Identical]\n", text)
        self.assertNotIn(b"SameFile", text)


class UsageTest(unittest.TestCase):
    def test_bad_usage_exits_two_with_a_message(self):
        for args in ([], ["scan"], ["scan", "--json"], ["scan", "--bogus", "/tmp"], ["list", "/tmp"],
                     ["scan", "/tmp", "--exclude"], ["scan", "--min-size", "-1", "/tmp"],
                     ["scan", "--min-size", "12k", "/tmp"], ["scan", "--exclude", "", "/tmp"],
                     ["scan", "--in-flight", "0", "/tmp"], ["scan", "--in-flight", "33", "/tmp"],
                     ["scan", "--in-flight", "4x", "/tmp"], ["scan", "/tmp", "--in-flight"]):
            with self.subTest(args=args):
                result = run_cli(*args)
                self.assertEqual(result.returncode, 2)
                self.assertIn(b"Usage: ferrulo-cli scan", result.stderr)


class InterruptTest(TreeFixture):
    def test_interrupt_stops_workers_and_still_reports(self):
        for i in range(40):
            folder = os.path.join(self.base, b"big/d%02d" % i)
            os.makedirs(folder)
            for j in range(500):
                open(os.path.join(folder, b"f%04d.txt" % j), "wb").close()
        # The process is frozen as soon as it can take the signal, so the signal meets the workers mid-walk;
        # a run that still finished first is tried again, and one of them must prove the stop.
        for attempt in range(5):
            process = subprocess.Popen([CLI, "scan", "--json", os.path.join(self.base, b"big"), self.base],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            wait_for_interrupt_handler(process.pid)
            process.send_signal(signal.SIGSTOP)
            process.send_signal(signal.SIGINT)
            process.send_signal(signal.SIGCONT)
            out, err = process.communicate(timeout=60)
            self.assertIn(process.returncode, (0, 1), err)
            document = json.loads(out)
            states = [root["state"] for root in document["roots"]]
            if process.returncode == 0:
                self.assertEqual(states, ["COMPLETED", "COMPLETED"])
                continue
            self.assertIn("FORCED STOP", states)
            stopped = [r for r in document["roots"] if r["state"] == "FORCED STOP"]
            # What was found before the stop is still reported, and the stop came before the end.
            self.assertLess(sum(r["filesFound"] for r in stopped), 20000 * len(stopped))
            self.assertEqual(sum(c["fileCount"] for c in document["categories"]),
                             sum(r["filesFound"] for r in document["roots"]))
            return
        self.fail("no run was still scanning when it was interrupted")


class OpenFileLimitTest(TreeFixture):
    def test_many_deep_roots_complete_under_a_low_open_file_limit(self):
        depth = 120
        roots = []
        for r in range(40):
            folder = os.path.join(self.base, b"r%02d" % r)
            roots.append(folder)
            for level in range(depth):
                os.makedirs(folder)
                open(os.path.join(folder, b"f%03d.txt" % level), "wb").close()
                folder = os.path.join(folder, b"d")

        def low_limit():
            resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64))

        result = subprocess.run([CLI, "scan", "--json", *roots], capture_output=True, timeout=300,
                                preexec_fn=low_limit)
        self.assertEqual(result.returncode, 0, result.stderr)
        document = json.loads(result.stdout)
        for root in document["roots"]:
            self.assertEqual((root["state"], root["filesFound"], root["errors"]), ("COMPLETED", depth, []))


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
