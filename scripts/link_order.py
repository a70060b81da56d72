#!/usr/bin/env python3
"""Turns memory traces of pelorin calls into the symbol order its link lays sections out by.

    scripts/link_order.py BINARY TRACE... > scripts/link_order.txt

Each TRACE is what `valgrind --tool=lackey --trace-mem=yes` logged for one call of BINARY (a build
with a section per function and per variable). scripts/link_order.sh makes the traces and calls this.

A small call spends much of its time on first touches of pages: of code, each one a page fault that
maps a window of pages around it, and of writable data, each one a page copied or zeroed. So the
list names every function and every variable some call touches, in an order that packs them:
variables written first (few pages then hold all that start-up writes), then everything touched,
grouped by the set of calls touching it, the sets that most calls share first (start-up and exit,
then the parser, then each mode's own code), first touch breaking ties.
"""
import bisect
import re
import subprocess
import sys

# Sections the order can move: code, and data read or written.
WRITABLE = (".data", ".bss", ".data.rel.ro", ".tdata", ".tbss")
KEPT = (".text", ".rodata") + WRITABLE

# Start-up code valgrind never runs: it hides the kernel's vDSO, whose set-up glibc's static start
# runs natively. Named here so that it is packed with the rest of start-up.
NATIVE_ONLY = (
    "_dl_new_object", "_dl_setup_hash", "_dl_add_to_namespace_list", "_dl_lookup_symbol_x",
    "do_lookup_x", "check_match", "_dl_name_match_p",
)


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def sections(binary):
    """(start, end, name) of the sections the order can move, by start."""
    found = []
    for line in run("readelf", "-SW", binary).splitlines():
        m = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", line)
        if m and m.group(1) in KEPT and int(m.group(2), 16):
            start = int(m.group(2), 16)
            found.append((start, start + int(m.group(3), 16), m.group(1)))
    return sorted(found)


def symbols(binary):
    """Sorted starts and (start, end, name) of the defined symbols; one without a size ends where
    the next one starts."""
    rows = []
    for line in run("nm", "--defined-only", "-n", "-S", binary).splitlines():
        p = line.split()
        if len(p) == 4:
            rows.append([int(p[0], 16), int(p[0], 16) + int(p[1], 16), p[3]])
        elif len(p) == 3 and p[1] in "tTrRdDbBvVwW":
            rows.append([int(p[0], 16), None, p[2]])
    rows.sort(key=lambda r: r[0])
    for i, row in enumerate(rows):
        if row[1] is None or row[1] == row[0]:
            row[1] = rows[i + 1][0] if i + 1 < len(rows) else row[0] + 1
    return [r[0] for r in rows], rows


class Mapper:
    def __init__(self, binary):
        self.secs = sections(binary)
        self.sec_starts = [s[0] for s in self.secs]
        self.starts, self.rows = symbols(binary)
        self.cache = {}

    def section(self, addr):
        i = bisect.bisect_right(self.sec_starts, addr) - 1
        if i >= 0 and addr < self.secs[i][1]:
            return self.secs[i][2]
        return None

    def symbol(self, addr):
        """The symbol holding addr and whether it is writable data, or None."""
        if addr in self.cache:
            return self.cache[addr]
        found = None
        sec = self.section(addr)
        if sec is not None:
            i = bisect.bisect_right(self.starts, addr) - 1
            # Aliases share a start; any of them that covers addr names the section.
            j = i
            while j >= 0 and self.rows[j][0] == self.rows[i][0]:
                if addr < self.rows[j][1]:
                    found = (self.rows[j][2], sec in WRITABLE)
                    break
                j -= 1
        self.cache[addr] = found
        return found


def read_trace(path, mapper, seen, call, first, written):
    """Records every symbol the trace touches: seen[name] gets the call's bit, first[name] the
    moment of its first touch in any call, written the names stored to."""
    with open(path, errors="replace") as trace:
        for line in trace:
            if len(line) < 4 or line[0] == "=":
                continue
            kind = line[1] if line[0] == " " else line[0]
            if kind not in "ILSM":
                continue
            addr = int(line[3:].split(",", 1)[0], 16)
            hit = mapper.symbol(addr)
            if hit is None:
                continue
            name, writable = hit
            if name not in seen:
                seen[name] = 0
                first[name] = len(first)
            seen[name] |= 1 << call
            if writable and kind in "SM":
                written.add(name)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    mapper = Mapper(sys.argv[1])
    seen, first, written = {}, {}, set()
    for call, path in enumerate(sys.argv[2:]):
        read_trace(path, mapper, seen, call, first, written)
    everyone = (1 << (len(sys.argv) - 2)) - 1
    for name in NATIVE_ONLY:
        if name not in seen:
            seen[name] = everyone
            first[name] = -1

    def key(name):
        calls = seen[name]
        return (name not in written, -bin(calls).count("1"), -calls, first[name])

    print("# Written by scripts/link_order.sh from a profile of %d calls; see there." % (len(sys.argv) - 2))
    for name in sorted(seen, key=key):
        print(name)


if __name__ == "__main__":
    main()
