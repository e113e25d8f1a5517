"""The bench's results page, built from recorded runs: every target line
compares numbers and ends in "met", "**not met**" or "not measured", with the
peers present, with them absent, and with a figure missing."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SUMMARY = os.path.join(HERE, "..", "..", "bench", "summary.py")
FIXTURES = os.path.join(HERE, "fixtures")

MET, NOT_MET, NOT_MEASURED = "met", "**not met**", "not measured"


def fixture_lines(name, drop=()):
    """The fixture's lines, less those whose key starts with one of DROP."""
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
        return [line for line in f if not line.split(" ", 1)[0].startswith(tuple(drop))]


class SummaryRun:
    def __init__(self, records, programs, sizes="", large="", micro=None, crlf="", recovery=""):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "records")
            with open(path, "w", encoding="utf-8") as f:
                f.writelines(records)
            command = [sys.executable, SUMMARY, "--records", path, "--programs", ",".join(programs),
                       "--sizes", sizes, "--large", large, "--crlf", crlf, "--recovery", recovery, "--rounds", "3",
                       "--warmup", "1"]
            if micro:
                command += ["--micro", os.path.join(FIXTURES, micro), "--micro-reps", "3"]
            done = subprocess.run(command, capture_output=True, text=True, check=False)
        if done.returncode != 0:
            raise AssertionError(f"summary failed: {done.stderr}")
        self.page = done.stdout
        self.targets = [line for line in self.page.splitlines() if line.startswith("- ") and " — " in line]

    def target(self, start):
        """The one target line that starts with START (after "- ")."""
        found = [line for line in self.targets if line[2:].startswith(start)]
        if len(found) != 1:
            raise AssertionError(f"{len(found)} target lines start with {start!r}:\n" + "\n".join(self.targets))
        return found[0]

    def verdict(self, start):
        return self.target(start).rsplit(" — ", 1)[1]


ALL = ["quillmere", "barewindow", "featherpad", "mousepad"]
STANDARD = "10,50"


class StandardTargets(unittest.TestCase):
    def test_verdicts_with_peers_without_them_and_with_figures_missing(self):
        cases = [
            # (what, records, programs, target line start, verdict, text the line must hold)
            ("73 ms against the fastest peer's 212.6 ms", fixture_lines("peers-quick.records"), ALL,
             "Start-up faster than every peer", MET, "fastest 213 ms, featherpad, this run): 73 ms"),
            ("no peer installed: the reference", fixture_lines("peers-quick.records"), ALL[:2],
             "Start-up faster than every peer", MET, "fastest 196 ms, reference, no peer installed"),
            ("peers installed, none of them measured", fixture_lines("peers-quick.records", drop=["start:f", "start:m"]),
             ALL, "Start-up faster than every peer", MET, "reference, no peer measured in this run"),
            ("the editor's start-up missing", fixture_lines("peers-quick.records", drop=["start:quillmere"]), ALL,
             "Start-up faster than every peer", NOT_MEASURED, ""),
            ("the bare window's start-up missing", fixture_lines("peers-quick.records", drop=["start:barewindow"]), ALL,
             "Start-up at most 1.15 × the bare window", NOT_MEASURED, "– ×"),
            ("73.1 against 69.4 × 1.15", fixture_lines("peers-quick.records"), ALL,
             "Start-up at most 1.15 × the bare window", MET, "1.05 ×"),
            ("half of 1020 ms is 510, the editor 117.5", fixture_lines("peers-quick.records"), ALL,
             "Open 10 MB usable", MET, "(1020 ms, featherpad, this run): 118 ms"),
            ("half of 4810 ms: only featherpad measured at 50 MB", fixture_lines("peers-quick.records"), ALL,
             "Open 50 MB usable", MET, "(4810 ms, featherpad, this run)"),
            ("the editor's 50 MB open missing", fixture_lines("peers-quick.records", drop=["open50:quillmere"]), ALL,
             "Open 50 MB usable", NOT_MEASURED, ""),
            ("24 MB line, wrapping on: the worst key 22.4 ms", fixture_lines("peers-quick.records"), ALL,
             "24 MB line, wrapping on: the worst key", NOT_MET, "22.4 ms"),
            ("save 112 ms against 2 × 79 ms", fixture_lines("peers-quick.records"), ALL,
             "Save 50 MB in at most 2 × cp + sync", MET, "1.42 ×"),
            ("no copy measured", fixture_lines("peers-quick.records", drop=["save:cp"]), ALL,
             "Save 50 MB in at most 2 × cp + sync", NOT_MEASURED, ""),
            ("peak RSS 1.15 × at 50 MB", fixture_lines("peers-quick.records"), ALL,
             "Peak RSS at most 1.5 × the file above the empty window's, 50 MB", MET, "1.15 ×"),
        ]
        for what, records, programs, start, expected, holds in cases:
            with self.subTest(what):
                run = SummaryRun(records, programs, sizes=STANDARD)
                self.assertEqual(run.verdict(start), expected, run.target(start))
                self.assertIn(holds, run.target(start))

    def test_micro_benchmarks_in_any_unit(self):
        run = SummaryRun(fixture_lines("peers-quick.records"), ALL, sizes=STANDARD, micro="peers-quick.micro")
        self.assertEqual(run.verdict("LoadRecentFiles35 under 1 ms"), MET)
        self.assertIn("0.102 ms", run.target("LoadRecentFiles35"))
        self.assertEqual(run.verdict("IniWrite35/disk under 1 ms"), NOT_MET)

    def test_every_target_line_ends_in_a_verdict_and_no_run_at_all_is_not_measured(self):
        for records in (fixture_lines("peers-quick.records"), []):
            run = SummaryRun(records, ALL, sizes=STANDARD)
            self.assertTrue(run.targets)
            for line in run.targets:
                self.assertIn(line.rsplit(" — ", 1)[1], (MET, NOT_MET, NOT_MEASURED), line)
            if not records:
                self.assertEqual({line.rsplit(" — ", 1)[1] for line in run.targets}, {NOT_MEASURED})


class LargeTargets(unittest.TestCase):
    PROGRAMS = ["quillmere", "barewindow", "gedit"]

    def test_verdicts(self):
        full = fixture_lines("large.records")
        cases = [
            ("no dialog seen at 200 MB: the whole open within the dialog's delay", full,
             "200 MB: no freeze over 100 ms while the progress dialog is up, opening it at start-up", MET,
             "no dialog seen: the whole operation, at most 400 ms, the wait for the window beyond the empty one's "
             "start-up included): 250 ms"),
            ("no dialog seen, and nothing on screen for seconds: a load before the window shows",
             full + ['large200:quillmere {"mapped_ms":3076.0,"usable_ms":3100.0,"freeze_ms":20.0}\n'],
             "200 MB: no freeze over 100 ms while the progress dialog is up, opening it at start-up", NOT_MET,
             "3000 ms"),
            ("no dialog seen, and a freeze longer than its delay",
             full + ['reopen200:quillmere {"open_ms":900.0,"open_freeze_ms":880.0,"open_dialog_freeze_ms":-1}\n'],
             "200 MB: no freeze over 100 ms while the progress dialog is up, opening it with the window up", NOT_MET,
             "880 ms"),
            ("the dialog's own freezes at 2 GB", full,
             "2 GB: no freeze over 100 ms while the progress dialog is up, opening it with the window up", MET,
             "while the dialog was up): 75 ms"),
            ("save 400 ms against 2 × 190 ms", full, "200 MB: save in at most 2 × cp + sync", NOT_MET, "2.11 ×"),
            ("save 4.3 s against 2 × 2.2 s", full, "2 GB: save in at most 2 × cp + sync", MET, "1.95 ×"),
            ("memory after opening 2 GB", full, "2 GB: peak RSS above the empty window at most 1.2 × the document, "
             "after opening", MET, "1.01 ×"),
            ("memory doubled by the first key", full, "2 GB: peak RSS above the empty window at most 1.2 × the "
             "document, after one character typed", NOT_MET, "1.31 ×"),
            ("load 3.3 s against 3 × 1.05 s", full, "2 GB: load", NOT_MET, "3.14 ×"),
            ("no cat + wc measured", fixture_lines("large.records", drop=["catwc2000"]), "2 GB: load", NOT_MEASURED,
             "– ×"),
            ("the editor cut off at 2 GB", fixture_lines("large.records", drop=["large2000:quillmere"]),
             "2 GB: save in at most 2 × cp + sync", NOT_MEASURED, ""),
            ("a CRLF file saved through a whole second copy", full,
             "200 MB with CRLF line breaks: peak RSS above the empty window at most 1.2 × the document, after the save",
             NOT_MET, "2.29 ×"),
            ("no CRLF file measured at 2 GB", full, "2 GB with CRLF line breaks: save", NOT_MEASURED, ""),
        ]
        for what, records, start, expected, holds in cases:
            with self.subTest(what):
                run = SummaryRun(records, self.PROGRAMS, large="200,2000", crlf="200,2000")
                self.assertEqual(run.verdict(start), expected, run.target(start))
                self.assertIn(holds, run.target(start))

    def test_the_table_says_who_was_cut_off(self):
        run = SummaryRun(fixture_lines("large.records"), self.PROGRAMS, large="200,2000")
        self.assertIn("| gedit | cut off (time limit of 120 s) |", run.page)
        self.assertIn("| barewindow | cut off (memory over 8 GiB) |", run.page)
        self.assertIn("| gedit | cut off (cut off at 200 MB) |", run.page)
        self.assertIn("| 1.06 | 49.7 (49.6–49.8) | 0.40 (0.38–0.42) |", run.page)
        # A large-only run prints none of the standard targets.
        self.assertFalse([line for line in run.targets if line.startswith("- Start-up")])

    def test_a_damaged_records_file_fails_with_its_line(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "records")
            with open(path, "w", encoding="utf-8") as f:
                f.write('start:quillmere {"mapped_ms":73}\nstart:barewindow {"mapped_ms":\n')
            done = subprocess.run([sys.executable, SUMMARY, "--records", path, "--programs", "quillmere"],
                                  capture_output=True, text=True, check=False)
        self.assertEqual(done.returncode, 1)
        self.assertIn("records line 2", done.stderr)


class RecoveryTargets(unittest.TestCase):
    RECOVER = "recovery of 10,000 edits (load, journal, replay) in at most 2 × the open"
    PASTE = "A 20 MB paste with the journal on: peak RSS beyond the text's own at most 4 MiB"

    def test_verdicts(self):
        quick, large = fixture_lines("peers-quick.records"), fixture_lines("large.records")
        cases = [
            # (what, records, sizes, large, recovery MB, target line start, verdict, text the line must hold)
            ("50 MB: 70.0 ms against 2 × 40.0 ms", quick, STANDARD, "", "50", f"50 MB: {self.RECOVER}", MET,
             "1.75 ×"),
            ("200 MB: 274 ms against 2 × 110 ms", large, "", "200", "200", f"200 MB: {self.RECOVER}", NOT_MET,
             "2.49 ×"),
            ("no open measured", fixture_lines("peers-quick.records", drop=["recover50"]) +
             ['recover50:quillmere {"open_ms":-1,"recover_ms":70.0}\n'], STANDARD, "", "50",
             f"50 MB: {self.RECOVER}", NOT_MEASURED, "– ×"),
            ("the paste's records written out a MiB at a time: 1.93 MiB", quick, STANDARD, "", "50", self.PASTE, MET,
             "1.93 MiB"),
            ("a second copy of the paste held until it is written", large, "", "200", "200", self.PASTE, NOT_MET,
             "22.03 MiB"),
            ("no paste measured", fixture_lines("large.records", drop=["paste20"]), "", "200", "200", self.PASTE,
             NOT_MEASURED, "– MiB"),
        ]
        for what, records, sizes, large_sizes, recovery, start, expected, holds in cases:
            with self.subTest(what):
                run = SummaryRun(records, ALL[:2], sizes=sizes, large=large_sizes, recovery=recovery)
                self.assertEqual(run.verdict(start), expected, run.target(start))
                self.assertIn(holds, run.target(start))

    def test_the_table_and_its_absence_when_not_run(self):
        run = SummaryRun(fixture_lines("large.records"), ALL[:2], large="200", recovery="200")
        self.assertIn("| the recovery: load, journal, replay | 274 (272–275) | 2.49 |", run.page)
        self.assertIn("| journal on | 0.16 (0.16–0.16) | 0.48 (0.48–0.48) |", run.page)
        self.assertIn("| journal off | 71 (70–72) | 0.00 (0.00–0.00) | |", run.page)
        run = SummaryRun(fixture_lines("large.records"), ALL[:2], large="200")
        self.assertNotIn("Recovery journal", run.page)
        self.assertFalse([line for line in run.targets if "recovery" in line or "paste" in line])


if __name__ == "__main__":
    unittest.main()
