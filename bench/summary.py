#!/usr/bin/env python3
"""Turns the records of one bench run into the results page: the tables and
the target lines.

A records file holds one measurement a line, "KEY JSON": KEY names the
scenario and the program ("open50:quillmere", "save:cp"), JSON is what xwatch
or the run measured. Every figure is a number parsed as a number, so a target
compares numbers and nothing else; a negative figure is xwatch's "not
measured". A program cut off by the time limit or the memory cap has a line
"cutoff:SCENARIO:NAME {"reason": ...}".

Each target line ends in "met", "**not met**" or "not measured": the last
whenever a figure it needs is missing, never a guess.
"""

import argparse
import json
import statistics
import sys

EDITOR = "quillmere"
BARE = "barewindow"
NOT_MEASURED = "not measured"
NOT_MET = "**not met**"

# What the peers took on this kind of machine when none is installed here.
PEER_REFERENCE = {"start": 196.0, "open10": 990.0, "open50": 4400.0}


def number(value):
    """VALUE as a float when it is a measured figure, else None."""
    if isinstance(value, bool) or not isinstance(value, (int, float)) or value < 0:
        return None
    return float(value)


class Records:
    def __init__(self, lines):
        self._data = {}
        for number, line in enumerate(lines, 1):
            line = line.strip()
            if not line:
                continue
            key, _, text = line.partition(" ")
            try:
                record = json.loads(text)
            except json.JSONDecodeError as error:
                raise ValueError(f"records line {number}: {error}") from None
            if not isinstance(record, dict):
                raise ValueError(f"records line {number}: not an object")
            self._data.setdefault(key, []).append(record)

    def values(self, key, field):
        """The measured numbers of FIELD under KEY, in the order recorded."""
        found = [number(record.get(field)) for record in self._data.get(key, [])]
        return [value for value in found if value is not None]

    def rows(self, key):
        return self._data.get(key, [])

    def median(self, key, field):
        found = self.values(key, field)
        return statistics.median(found) if found else None

    def highest(self, key, field):
        found = self.values(key, field)
        return max(found) if found else None

    def cutoff(self, scenario, name):
        """Why NAME was stopped in SCENARIO, or None."""
        for record in self._data.get(f"cutoff:{scenario}:{name}", []):
            return str(record.get("reason", "cut off"))
        return None


def verdict(value, limit, strictly=False):
    if value is None or limit is None:
        return NOT_MEASURED
    return "met" if (value < limit if strictly else value <= limit) else NOT_MET


def fmt(value, digits=0, divisor=1.0, unit=""):
    if value is None:
        return "–"
    return f"{value / divisor:.{digits}f}{unit}"


def spread(values, divisor=1.0, digits=0):
    """"median (min–max)" of VALUES, or "–"."""
    if not values:
        return "–"
    f = f"{{:.{digits}f}}"
    return (f.format(statistics.median(values) / divisor) + " (" + f.format(min(values) / divisor) + "–" +
            f.format(max(values) / divisor) + ")")


def ratio(value, base):
    if value is None or base is None or base <= 0:
        return None
    return value / base


def peers(programs):
    return [name for name in programs if name not in (EDITOR, BARE)]


def peer_reference(records, programs, key, field):
    """(figure, how it was found) for the fastest peer's median of FIELD in
    KEY: this run's when a peer was measured, else the earlier reference;
    (None, why) when neither exists."""
    measured = [(records.median(f"{key}:{name}", field), name) for name in peers(programs)]
    measured = [(value, name) for value, name in measured if value is not None]
    if measured:
        value, name = min(measured)
        return value, f"{name}, this run"
    if key in PEER_REFERENCE:
        why = "no peer measured in this run" if peers(programs) else "no peer installed"
        return PEER_REFERENCE[key], f"reference, {why}"
    return None, "no peer measured"


def growth(peak_kib, base_kib, size_bytes):
    """Peak RSS above the base, as a multiple of SIZE_BYTES."""
    if peak_kib is None or base_kib is None or not size_bytes:
        return None
    return (peak_kib - base_kib) * 1024 / size_bytes


def mb_bytes(size_mb):
    return size_mb * 1000000


def size_label(size_mb):
    return f"{size_mb / 1000:g} GB" if size_mb >= 1000 else f"{size_mb} MB"


class Target:
    def __init__(self, text, verdict_text):
        self.text = text
        self.verdict = verdict_text

    def line(self):
        return f"- {self.text} — {self.verdict}"


def standard_targets(records, programs, sizes):
    """The targets of the 1/10/50 MB run and the files beside them."""
    out = []
    q = records.median(f"start:{EDITOR}", "mapped_ms")
    bare = records.median(f"start:{BARE}", "mapped_ms")
    out.append(Target(f"Start-up at most 1.15 × the bare window: {fmt(ratio(q, bare), 2)} ×",
                      verdict(q, None if bare is None else bare * 1.15)))
    peer, how = peer_reference(records, programs, "start", "mapped_ms")
    out.append(Target(f"Start-up faster than every peer (fastest {fmt(peer)} ms, {how}): {fmt(q)} ms",
                      verdict(q, peer, strictly=True)))
    idle = records.median(f"start:{EDITOR}", "rss_kib")
    for size in sizes:
        key = f"open{size}"
        q = records.median(f"{key}:{EDITOR}", "usable_ms")
        peer, how = peer_reference(records, programs, key, "usable_ms")
        if peer is not None:
            out.append(Target(f"Open {size} MB usable in at most half the fastest peer's ({fmt(peer)} ms, {how}): "
                              f"{fmt(q)} ms", verdict(q, peer * 0.5)))
        freeze = records.highest(f"{key}:{EDITOR}", "freeze_ms")
        out.append(Target(f"No freeze over 100 ms opening {size} MB (longest of all rounds): {fmt(freeze)} ms",
                          verdict(freeze, 100)))
        g = growth(records.median(f"{key}:{EDITOR}", "peak_rss_kib"), idle, mb_bytes(size))
        out.append(Target(f"Peak RSS at most 1.5 × the file above the empty window's, {size} MB: {fmt(g, 2)} ×",
                          verdict(g, 1.5)))
    if not sizes:
        return out
    freeze = records.highest(f"openmixed:{EDITOR}", "freeze_ms")
    out.append(Target(f"No freeze over 100 ms opening 10 MB of mixed scripts: {fmt(freeze)} ms", verdict(freeze, 100)))
    g = growth(records.median(f"openmixed:{EDITOR}", "peak_rss_kib"),
               records.median(f"openfixture:{EDITOR}", "peak_rss_kib"), 10000000)
    out.append(Target("Peak RSS at most 1.5 × the file above the window showing the fixture once (its fonts loaded), "
                      f"10 MB of mixed scripts: {fmt(g, 2)} ×", verdict(g, 1.5)))
    for wrap, label in (("nowrap", "wrapping off"), ("wrap", "wrapping on")):
        key = f"keys-{wrap}:{EDITOR}"
        median_key = records.median(key, "key_median_ms")
        worst = records.highest(key, "key_max_ms")
        idle_cpu = records.highest(key, "idle_cpu_pct")
        out.append(Target(f"24 MB line, {label}: the median key under 16 ms: {fmt(median_key, 1)} ms",
                          verdict(median_key, 16, strictly=True)))
        out.append(Target(f"24 MB line, {label}: the worst key of all rounds under 16 ms: {fmt(worst, 1)} ms",
                          verdict(worst, 16, strictly=True)))
        out.append(Target(f"24 MB line, {label}: idle CPU after the last key under 1 % of a core (highest of all "
                          f"rounds): {fmt(idle_cpu, 1)} %", verdict(idle_cpu, 1, strictly=True)))
    save = records.median(f"save:{EDITOR}", "save_ms")
    copy = records.median("save:cp", "save_ms")
    out.append(Target(f"Save 50 MB in at most 2 × cp + sync: {fmt(ratio(save, copy), 2)} ×",
                      verdict(save, None if copy is None else copy * 2)))
    return out


# A load or save shows its progress dialog once it has run about 300 ms: an
# operation that never showed one may have kept the window that long, plus
# the 100 ms between two pings.
NO_DIALOG_LIMIT_MS = 400


def dialog_freeze(records, key, field, whole_field, at_start=False):
    """(value, limit, note) for the longest freeze while the progress dialog
    was up; when no dialog ever showed, of the whole operation, judged
    against the dialog's delay. At start-up the pings begin only with the
    first window: the time nothing showed beyond the empty window's start-up
    counts as frozen too."""
    value = records.highest(key, field)
    if value is not None:
        return value, 100, "while the dialog was up"
    value = records.highest(key, whole_field)
    if value is None:
        return None, 100, ""
    note = f"no dialog seen: the whole operation, at most {NO_DIALOG_LIMIT_MS} ms"
    empty = records.median(f"start:{EDITOR}", "mapped_ms")
    if at_start and empty is not None:
        for row in records.rows(key):
            mapped = number(row.get("mapped_ms"))
            if mapped is not None:
                value = max(value, mapped - empty)
        note += ", the wait for the window beyond the empty one's start-up included"
    return value, NO_DIALOG_LIMIT_MS, note


def document_targets(records, label, key, size, reopen=None):
    """The targets of one large document: freezes, memory, save."""
    out = []
    idle = records.median(f"start:{EDITOR}", "rss_kib")
    operations = [("opening it at start-up", key, "dialog_freeze_ms", "freeze_ms", True)]
    if reopen:
        operations.append(("opening it with the window up", reopen, "open_dialog_freeze_ms", "open_freeze_ms", False))
    operations.append(("saving it", key, "save_dialog_freeze_ms", "save_freeze_ms", False))
    for what, k, field, whole, at_start in operations:
        value, limit, note = dialog_freeze(records, k, field, whole, at_start)
        out.append(Target(f"{label}: no freeze over 100 ms while the progress dialog is up, {what} (longest of all "
                          f"rounds{', ' + note if note else ''}): {fmt(value)} ms", verdict(value, limit)))
    for what, field, extra in (("after opening", "peak_rss_kib", 0),
                               ("after one character typed in the middle", "typed_peak_rss_kib", 1),
                               ("after the save", "saved_peak_rss_kib", 1)):
        g = growth(records.median(key, field), idle, mb_bytes(size) + extra)
        out.append(Target(f"{label}: peak RSS above the empty window at most 1.2 × the document, {what}: "
                          f"{fmt(g, 2)} ×", verdict(g, 1.2)))
    save = records.median(key, "save_ms")
    copy = records.median(f"cp{size}", "ms")
    out.append(Target(f"{label}: save in at most 2 × cp + sync: {fmt(ratio(save, copy), 2)} ×",
                      verdict(save, None if copy is None else copy * 2)))
    return out


def large_targets(records, sizes, crlf_sizes=()):
    out = []
    for size in sizes:
        label = size_label(size)
        reopen = f"reopen{size}:{EDITOR}"
        out += document_targets(records, label, f"large{size}:{EDITOR}", size, reopen)
        if size >= 1000:
            load = records.median(reopen, "open_ms")
            catwc = records.median(f"catwc{size}", "ms")
            out.append(Target(f"{label}: load (opened with the window up, to usable) in at most 3 × cat + wc -l: "
                              f"{fmt(ratio(load, catwc), 2)} ×", verdict(load, None if catwc is None else catwc * 3)))
        if size in crlf_sizes:
            out += document_targets(records, f"{label} with CRLF line breaks", f"crlf{size}:{EDITOR}", size)
    return out


# The search rows: (record name, what ran), ours beside grep's and sed's.
SEARCH_ROWS = (
    ("quillmere-F", f"{EDITOR}, match case"), ("grep-F", "grep -F -c"),
    ("quillmere-iF", f"{EDITOR}, any case"), ("grep-iF", "grep -i -F -c"),
    ("quillmere-P", f"{EDITOR}, regular expression"), ("grep-P", "grep -P -c"),
    ("grep-P-utf8", "grep -P -c, LC_ALL=C.UTF-8 (PCRE2 with UTF, as ours)"),
)
# (ours, grep's, the most ours may take, the kind of search)
SEARCH_TARGETS = (("quillmere-F", "grep-F", 1.5, "match case"), ("quillmere-iF", "grep-iF", 2, "any case"),
                  ("quillmere-P", "grep-P", 2, "regular expression \\bneedle\\w*ing\\b"))


def search_section(records, size):
    out = [""]
    w = out.append
    w(f"## Search ({size_label(size)}, one match near the end) and Replace All (200 MB, 1,000,000 matches)")
    w("")
    w(f"{EDITOR}: the search alone (searchbench), in the file read beforehand into pieces of 4 MiB; grep and sed "
      "read the file")
    w("from the page cache as they go. LC_ALL=C, ASCII patterns.")
    w("")
    w("| search | time, ms | CPU, ms |")
    w("|---|---|---|")
    for name, label in SEARCH_ROWS:
        key = f"search{size}:{name}"
        w(f"| {label} | {spread(records.values(key, 'ms'))} | {spread(records.values(key, 'cpu_ms'))} |")
    w("")
    w("| Replace All of fox by coyote, into a file in /dev/shm | time, ms |")
    w("|---|---|")
    w(f"| {EDITOR} (searchbench replace) | {spread(records.values('replace200:quillmere', 'ms'))} |")
    w(f"| sed 's/fox/coyote/g' | {spread(records.values('replace200:sed', 'ms'))} |")
    w("")
    w(f"| Replace All in the editor's buffer, in place, one undo step | time, ms | its undo, ms | its redo, ms "
      "| the step, bytes | peak RSS above the empty editor, MiB | the new document, MiB |")
    w("|---|---|---|---|---|---|---|")
    key = "replace200:quillmere-inplace"
    w(f"| {EDITOR} (editbench replace) | {spread(records.values(key, 'ms'))} | "
      f"{spread(records.values(key, 'undo_ms'))} | {spread(records.values(key, 'redo_ms'))} | "
      f"{spread(records.values(key, 'undo_bytes'))} | {spread(records.values(key, 'peak_mib'))} | "
      f"{spread(records.values(key, 'doc_mib'))} |")
    return out


def search_targets(records, size):
    out = []
    label = size_label(size)
    for ours, theirs, limit, kind in SEARCH_TARGETS:
        mine = records.median(f"search{size}:{ours}", "ms")
        grep = records.median(f"search{size}:{theirs}", "ms")
        out.append(Target(f"{label}: find the one match from the start, {kind}, in at most {limit:g} × grep: "
                          f"{fmt(ratio(mine, grep), 2)} ×", verdict(mine, None if grep is None else grep * limit)))
    mine = records.median("replace200:quillmere", "ms")
    sed = records.median("replace200:sed", "ms")
    out.append(Target(f"200 MB: Replace All, 1,000,000 matches, in at most 3 × sed: {fmt(ratio(mine, sed), 2)} ×",
                      verdict(mine, None if sed is None else sed * 3)))
    mine = records.median("replace200:quillmere-inplace", "ms")
    out.append(Target(f"200 MB: Replace All in the editor's buffer, in place as one undo step, in at most 3 × sed: "
                      f"{fmt(ratio(mine, sed), 2)} ×", verdict(mine, None if sed is None else sed * 3)))
    peak = records.median("replace200:quillmere-inplace", "peak_mib")
    doc = records.median("replace200:quillmere-inplace", "doc_mib")
    out.append(Target(f"200 MB: Replace All in place, its undo and redo: peak RSS above the empty editor at most "
                      f"{REPLACE_PEAK_RATIO:g} × the new document: {fmt(ratio(peak, doc), 2)} ×",
                      verdict(peak, None if doc is None else doc * REPLACE_PEAK_RATIO)))
    return out


# A Replace All keeps the text once: its undo step holds the bytes that are
# not in the document, never a second copy of it.
REPLACE_PEAK_RATIO = 1.2


# The recovery's limits: its time against the open of the same file, and
# what a 20 MB paste may take beyond the text itself with the journal on
# (the writer holds at most about a MiB of records, the chunk being made
# about another).
RECOVERY_RATIO = 2
PASTE_EXTRA_MIB = 4


def recovery_section(records, size):
    out = [""]
    w = out.append
    rec = f"recover{size}:{EDITOR}"
    paste = f"paste20-journal:{EDITOR}"
    key = f"key-journal{size}:{EDITOR}"
    w(f"## Recovery journal ({EDITOR}, recoverybench, no window)")
    w("")
    w(f"10,000 edits (typing, deletions, short pastes) spread over the {size_label(size)} file, journaled; the journal "
      "then recovered as a")
    w("killed window's is at the next open: the file loaded, the journal found, read and checked, its edits replayed "
      "and journaled anew.")
    w("")
    w("| what | time, ms | ratio to the open |")
    w("|---|---|---|")
    w(f"| the file opened (loaded) | {spread(records.values(rec, 'open_ms'))} | |")
    w(f"| the recovery: load, journal, replay | {spread(records.values(rec, 'recover_ms'))} | "
      f"{fmt(ratio(records.median(rec, 'recover_ms'), records.median(rec, 'open_ms')), 2)} |")
    w(f"| of which the journal found, read and checked | {spread(records.values(rec, 'journal_ms'))} | |")
    w(f"| of which the replay | {spread(records.values(rec, 'replay_ms'))} | |")
    w(f"| the same edits as they were made | {spread(records.values(rec, 'edit_ms'))} | |")
    w("")
    w(f"The journal of those edits: {spread(records.values(rec, 'journal_bytes'), 1024)} KiB.")
    w("")
    w("A 20 MB paste into a short document, flushed, in a process with the journal on and in one with it off: the "
      "peak RSS")
    w("from just before the paste, beyond what the buffer kept without the journal.")
    w("")
    w("| 20 MB paste | time, ms | beyond the text at the peak, MiB | kept after, MiB |")
    w("|---|---|---|---|")
    w(f"| journal on | {spread(records.values(paste, 'ms'))} | {spread(records.values(paste, 'extra_peak_mib'), 1, 2)} | "
      f"{spread(records.values(paste, 'kept_mib'), 1, 2)} |")
    w(f"| journal off | {spread(records.values(paste, 'off_ms'))} | "
      f"{spread(records.values(paste, 'off_extra_peak_mib'), 1, 2)} | |")
    w("")
    w(f"| one key in the middle of {size_label(size)}, the buffer's edit alone | median, µs | 99th percentile, µs |")
    w("|---|---|---|")
    for state, field in (("on", "on"), ("off", "off")):
        w(f"| journal {state} | {spread(records.values(key, f'{field}_us'), 1, 2)} | "
          f"{spread(records.values(key, f'{field}_p99_us'), 1, 2)} |")
    return out


def recovery_targets(records, size):
    rec = f"recover{size}:{EDITOR}"
    mine = records.median(rec, "recover_ms")
    opened = records.median(rec, "open_ms")
    extra = records.median(f"paste20-journal:{EDITOR}", "extra_peak_mib")
    return [
        Target(f"{size_label(size)}: recovery of 10,000 edits (load, journal, replay) in at most {RECOVERY_RATIO} × "
               f"the open: {fmt(ratio(mine, opened), 2)} ×",
               verdict(mine, None if opened is None else opened * RECOVERY_RATIO)),
        Target(f"A 20 MB paste with the journal on: peak RSS beyond the text's own at most {PASTE_EXTRA_MIB} MiB: "
               f"{fmt(extra, 2)} MiB", verdict(extra, PASTE_EXTRA_MIB)),
    ]


def cell_or_cutoff(records, scenario, name, text):
    reason = records.cutoff(scenario, name)
    return f"cut off ({reason})" if reason else text


def report(records, args, micro_lines, failures, notes):
    out = []
    w = out.append
    w("# Benchmark results")
    w("")
    if args.machine:
        w(args.machine)
    w(f"Medians of {args.rounds} interleaved rounds after {args.warmup} warm-up round(s), with (min–max); ratios are "
      "to the fastest")
    w("program of the row group. Files of 80-byte lines in the page cache. Usable: window mapped and titled with the")
    w("file, then the program and the X server under 10 % of one core for 300 ms while answering every ping (sent")
    w("every 100 ms) within 100 ms; the time is the start of those 300 ms.")
    out.extend(notes)
    programs = args.programs

    def fastest(key, field, names=None):
        found = [records.median(f"{key}:{name}", field) for name in (names or programs)]
        found = [value for value in found if value is not None]
        return min(found) if found else None

    w("")
    w("## Start-up to the window mapped")
    w("")
    w("| program | window mapped, ms | ratio | its CPU time until then, ms | idle RSS, MiB |")
    w("|---|---|---|---|---|")
    best = fastest("start", "mapped_ms")
    for name in programs:
        key = f"start:{name}"
        w(f"| {name} | {spread(records.values(key, 'mapped_ms'))} | "
          f"{fmt(ratio(records.median(key, 'mapped_ms'), best), 2)} | {spread(records.values(key, 'mapped_cpu_ms'))} | "
          f"{spread(records.values(key, 'rss_kib'), 1024)} |")
    w("")
    w("The CPU time is the program's own (all threads) up to the map: on a busy machine it varies less than the")
    w("wall-clock time.")

    for size in args.sizes:
        key = f"open{size}"
        w("")
        w(f"## Open {size} MB")
        w("")
        w("| program | usable, s | ratio | longest freeze, ms | peak RSS, MiB | peak above idle / file size |")
        w("|---|---|---|---|---|---|")
        best = fastest(key, "usable_ms")
        for name in programs:
            k = f"{key}:{name}"
            g = growth(records.median(k, "peak_rss_kib"), records.median(f"start:{name}", "rss_kib"), mb_bytes(size))
            w(f"| {name} | {cell_or_cutoff(records, key, name, spread(records.values(k, 'usable_ms'), 1000, 2))} | "
              f"{fmt(ratio(records.median(k, 'usable_ms'), best), 2)} | {spread(records.values(k, 'freeze_ms'))} | "
              f"{spread(records.values(k, 'peak_rss_kib'), 1024)} | {fmt(g, 2)} |")

    if args.sizes:
        w("")
        w("## Open 10 MB of mixed scripts (the shared fixture repeated)")
        w("")
        w("The fonts of all those scripts cost the same for one copy of the fixture (1 KB) as for 10 MB: the last")
        w("columns count from the window showing the fixture once.")
        w("")
        w("| program | usable, s | ratio | longest freeze, ms | peak RSS, MiB | fixture once, MiB | "
          "peak above it / file size |")
        w("|---|---|---|---|---|---|---|")
        best = fastest("openmixed", "usable_ms")
        for name in programs:
            k = f"openmixed:{name}"
            once = f"openfixture:{name}"
            g = growth(records.median(k, "peak_rss_kib"), records.median(once, "peak_rss_kib"), 10000000)
            w(f"| {name} | {cell_or_cutoff(records, 'openmixed', name, spread(records.values(k, 'usable_ms'), 1000, 2))} | "
              f"{fmt(ratio(records.median(k, 'usable_ms'), best), 2)} | {spread(records.values(k, 'freeze_ms'))} | "
              f"{spread(records.values(k, 'peak_rss_kib'), 1024)} | {spread(records.values(once, 'peak_rss_kib'), 1024)} | "
              f"{fmt(g, 2)} |")
        w("")
        w(f"## One 24 MB line: End, then 20 keys ({EDITOR})")
        w("")
        w("Each key is timed from its press until the window has answered two pings after it (the key and the paint")
        w("it asked for are done); the idle CPU is the program's own over the 2 s after the last key.")
        w("")
        w("| wrapping | End, ms | per key, median, ms | per key, worst, ms | idle CPU after, % of a core |")
        w("|---|---|---|---|---|")
        for wrap, label in (("nowrap", "off"), ("wrap", "on")):
            k = f"keys-{wrap}:{EDITOR}"
            w(f"| {label} | " + " | ".join(spread(records.values(k, field), 1, 1) for field in
                                            ("end_ms", "key_median_ms", "key_max_ms", "idle_cpu_pct")) + " |")
        w("")
        w("## Save 50 MB, flushed to disk")
        w("")
        w("| what | time, ms | ratio |")
        w("|---|---|---|")
        best = fastest("save", "save_ms", [EDITOR, "cp"])
        for name, label in ((EDITOR, f"{EDITOR}: Ctrl+S to the file replaced"), ("cp", "cp + sync of the copy")):
            k = f"save:{name}"
            w(f"| {label} | {spread(records.values(k, 'save_ms'))} | {fmt(ratio(records.median(k, 'save_ms'), best), 2)} |")
        w("")
        w(f"Longest freeze of {EDITOR} during the save: {spread(records.values(f'save:{EDITOR}', 'save_freeze_ms'))} ms.")

    for size in args.large:
        label = size_label(size)
        key = f"large{size}"
        w("")
        w(f"## {label} of short lines")
        w("")
        w("Opened from the command line; the programs that save then get one character typed in the middle of the")
        w("document and Ctrl+S. Peak RSS is VmHWM: after opening, after the character, after the save. Above idle: the")
        w("last peak measured less the empty window's RSS, over the document's size.")
        w("")
        w("| program | usable, s | ratio | longest freeze, ms | peak RSS after opening / typing / saving, MiB | "
          "above idle / size | character typed at, % of the file | save, s |")
        w("|---|---|---|---|---|---|---|---|")
        best = fastest(key, "usable_ms")
        for name in programs:
            k = f"{key}:{name}"
            peaks = " / ".join(fmt(records.median(k, field), 0, 1024) for field in
                               ("peak_rss_kib", "typed_peak_rss_kib", "saved_peak_rss_kib"))
            measured = [records.median(k, field) for field in
                        ("peak_rss_kib", "typed_peak_rss_kib", "saved_peak_rss_kib")]
            top = max((value for value in measured if value is not None), default=None)
            g = growth(top, records.median(f"start:{name}", "rss_kib"), mb_bytes(size))
            row = (f"{spread(records.values(k, 'usable_ms'), 1000, 2)} | "
                   f"{fmt(ratio(records.median(k, 'usable_ms'), best), 2)} | {spread(records.values(k, 'freeze_ms'))} | "
                   f"{peaks} | {fmt(g, 2)} | {spread(records.values(k, 'typed_at_pct'), 1, 1)} | "
                   f"{spread(records.values(k, 'save_ms'), 1000, 2)}")
            if not records.values(k, "usable_ms"):
                row = cell_or_cutoff(records, key, name, "not measured") + " | | | | | | "
            elif records.cutoff(key, name):
                row += f" (cut off later: {records.cutoff(key, name)})"
            w(f"| {name} | {row} |")
        w("")
        w(f"| {label}, {EDITOR} and the system | time, s | longest freeze, ms | while the progress dialog was up, ms |")
        w("|---|---|---|---|")
        reopen = f"reopen{size}:{EDITOR}"
        k = f"{key}:{EDITOR}"
        w(f"| opened with the window up (a recent entry), to usable | "
          f"{cell_or_cutoff(records, f'reopen{size}', EDITOR, spread(records.values(reopen, 'open_ms'), 1000, 2))} | "
          f"{spread(records.values(reopen, 'open_freeze_ms'))} | {spread(records.values(reopen, 'open_dialog_freeze_ms'))} |")
        w(f"| opened at start-up, to usable | {spread(records.values(k, 'usable_ms'), 1000, 2)} | "
          f"{spread(records.values(k, 'freeze_ms'))} | {spread(records.values(k, 'dialog_freeze_ms'))} |")
        w(f"| Ctrl+S to the file replaced | {spread(records.values(k, 'save_ms'), 1000, 2)} | "
          f"{spread(records.values(k, 'save_freeze_ms'))} | {spread(records.values(k, 'save_dialog_freeze_ms'))} |")
        if size in args.crlf:
            c = f"crlf{size}:{EDITOR}"
            peaks = " / ".join(fmt(records.median(c, field), 0, 1024) for field in
                               ("peak_rss_kib", "typed_peak_rss_kib", "saved_peak_rss_kib"))
            w(f"| CRLF line breaks, opened at start-up, to usable (peak RSS {peaks} MiB) | "
              f"{cell_or_cutoff(records, f'crlf{size}', EDITOR, spread(records.values(c, 'usable_ms'), 1000, 2))} | "
              f"{spread(records.values(c, 'freeze_ms'))} | {spread(records.values(c, 'dialog_freeze_ms'))} |")
            w(f"| CRLF line breaks, Ctrl+S to the file replaced | {spread(records.values(c, 'save_ms'), 1000, 2)} | "
              f"{spread(records.values(c, 'save_freeze_ms'))} | {spread(records.values(c, 'save_dialog_freeze_ms'))} |")
        w(f"| cp + sync of the copy | {spread(records.values(f'cp{size}', 'ms'), 1000, 2)} | | |")
        w(f"| cat file >/dev/null; wc -l file | {spread(records.values(f'catwc{size}', 'ms'), 1000, 2)} | | |")
        if size in args.far:
            f = f"far{size}:{EDITOR}"
            w("")
            w(f"The first key far from the last edit, {EDITOR} opened at start-up: a character at the end (Ctrl+End) "
              "as soon as the window is usable, then one at the start (Ctrl+Home); each key timed until the window "
              "has answered two pings after it.")
            w("")
            w("| what | time, ms |")
            w("|---|---|")
            values = far_keys(records, size)
            w(f"| Ctrl+End | {cell_or_cutoff(records, f'far{size}', EDITOR, spread(records.values(f, 'end_ms'), 1, 1))} |")
            w(f"| a character at the end | {spread([v[0] for v in values if len(v) == 2], 1, 1)} |")
            w(f"| Ctrl+Home | {spread(records.values(f, 'home_ms'), 1, 1)} |")
            w(f"| a character at the start | {spread([v[1] for v in values if len(v) == 2], 1, 1)} |")

    for size in args.short:
        k = f"short{size}:{EDITOR}"
        w("")
        w(f"## {size_label(size)} of 31-byte lines")
        w("")
        w(f"{EDITOR} opened at start-up, to usable; above idle: the peak less the empty window's RSS, over the "
          "file's size.")
        w("")
        w("| usable, s | longest freeze, ms | peak RSS, MiB | above idle / size |")
        w("|---|---|---|---|")
        g = short_growth(records, size)
        w(f"| {cell_or_cutoff(records, f'short{size}', EDITOR, spread(records.values(k, 'usable_ms'), 1000, 2))} | "
          f"{spread(records.values(k, 'freeze_ms'))} | {spread(records.values(k, 'peak_rss_kib'), 1024)} | "
          f"{fmt(g, 2)} |")

    if args.search:
        out.extend(search_section(records, args.search[0]))
    if args.recovery:
        out.extend(recovery_section(records, args.recovery[0]))
    w("")
    w(f"## Targets ({EDITOR})")
    w("")
    targets = []
    if args.sizes:
        w("Peer figures are this run's when a peer was measured, otherwise the ones measured for the issue "
          "(reference).")
        w("")
        targets += standard_targets(records, programs, args.sizes)
        for line in micro_lines:
            parsed = micro_median_ms(line)
            if parsed:
                name, ms = parsed
                targets.append(Target(f"{name} under 1 ms: {ms:.3f} ms", verdict(ms, 1, strictly=True)))
    if args.large:
        if not args.sizes:
            w("The earlier targets (start-up, 10 and 50 MB, mixed scripts, the long line, the list's work) are "
              "checked by the run without --large.")
            w("")
        targets += large_targets(records, args.large, args.crlf)
        targets += far_targets(records, args.far)
        targets += short_targets(records, args.short)
    if args.search:
        targets += search_targets(records, args.search[0])
    if args.recovery:
        targets += recovery_targets(records, args.recovery[0])
    out.extend(target.line() for target in targets)
    if failures:
        w("")
        w("## Failed runs (left out of the figures)")
        w("")
        out.extend(f"- {line}" for line in failures)
    if micro_lines:
        w("")
        w(f"## Micro-benchmarks (scripted backend, medians of {args.micro_reps} repetitions)")
        w("")
        w("```")
        out.extend(micro_lines)
        w("```")
    return "\n".join(out) + "\n"


UNITS_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}


def micro_median_ms(line):
    """(name, milliseconds) of a Google Benchmark "_median" line, or None."""
    fields = line.split()
    if len(fields) < 3 or not fields[0].endswith("_median") or fields[2] not in UNITS_MS:
        return None
    try:
        return fields[0][:-len("_median")], float(fields[1]) * UNITS_MS[fields[2]]
    except ValueError:
        return None


def size_list(text):
    return [int(item) for item in text.split(",") if item.strip()] if text else []


def read_lines(path):
    if not path:
        return []
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def short_growth(records, size):
    k = f"short{size}:{EDITOR}"
    return growth(records.median(k, "peak_rss_kib"), records.median(f"start:{EDITOR}", "rss_kib"),
                  records.median(k, "file_bytes"))


def far_keys(records, size):
    """The two keys' times of each round of the far keys."""
    rows = [row.get("keys_ms") for row in records.rows(f"far{size}:{EDITOR}")]
    return [[float(v) for v in row] for row in rows if isinstance(row, list) and len(row) == 2]


def far_targets(records, sizes):
    out = []
    for size in sizes:
        values = far_keys(records, size)
        for what, i in (("near the end right after opening", 0), ("then near the start", 1)):
            worst = max((v[i] for v in values), default=None)
            out.append(Target(f"{size_label(size)}: a character typed {what} under 16 ms (slowest of all rounds): "
                              f"{fmt(worst, 1)} ms", verdict(worst, 16, strictly=True)))
    return out


def short_targets(records, sizes):
    out = []
    for size in sizes:
        g = short_growth(records, size)
        out.append(Target(f"{size_label(size)} of 31-byte lines: peak RSS above the empty window at most 1.2 × the "
                          f"file: {fmt(g, 2)} ×", verdict(g, 1.2)))
    return out


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--records", required=True)
    parser.add_argument("--programs", required=True, help="comma-separated, the editor first")
    parser.add_argument("--sizes", default="", help="MB of the standard open scenarios, comma-separated")
    parser.add_argument("--large", default="", help="MB of the large scenarios, comma-separated")
    parser.add_argument("--crlf", default="", help="MB of the large scenarios with a CRLF file too, comma-separated")
    parser.add_argument("--search", default="", help="MB of the search scenario's file, if it ran")
    parser.add_argument("--recovery", default="", help="MB of the file the recovery was measured in, if it ran")
    parser.add_argument("--far", default="", help="MB of the large scenarios with the far keys too, comma-separated")
    parser.add_argument("--short", default="", help="MB of the file of short lines, comma-separated")
    parser.add_argument("--rounds", type=int, default=0)
    parser.add_argument("--warmup", type=int, default=0)
    parser.add_argument("--micro", help="Google Benchmark's output")
    parser.add_argument("--micro-reps", type=int, default=0)
    parser.add_argument("--failures", help="one failed run a line")
    parser.add_argument("--notes", help="lines printed under the header")
    parser.add_argument("--machine", default="", help="the line that says when and where")
    args = parser.parse_args(argv)
    args.programs = [name for name in args.programs.split(",") if name]
    args.sizes = size_list(args.sizes)
    args.large = size_list(args.large)
    args.crlf = size_list(args.crlf)
    args.search = size_list(args.search)
    args.recovery = size_list(args.recovery)
    args.far = size_list(args.far)
    args.short = size_list(args.short)
    try:
        records = Records(read_lines(args.records))
    except (OSError, ValueError) as error:
        print(f"summary: {error}", file=sys.stderr)
        return 1
    sys.stdout.write(report(records, args, read_lines(args.micro), read_lines(args.failures), read_lines(args.notes)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
