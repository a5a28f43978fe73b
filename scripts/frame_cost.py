#!/usr/bin/env python3
"""Splits a callgrind profile of `tovrix run` into the parts of a frame.

Usage: frame_cost.py CALLGRIND_OUT FRAMES

Every function's own instructions go to the part its code belongs to:
  gauges     the gauge modules' code (both modules' private copies), but not
  platform   the platform layer (LoadLibraryA & co., platform/*.cpp)
  GaugeSound the GaugeSound library
  event log  EventLog and the JSON writers it formats with
  host       everything else of the tovrix program (frame loop, Sim, needles,
             host table, GaugeSound's sink)
Instructions of the system's libraries (C library, loader, C++ runtime) go to
the parts that called them, shared in proportion to what each call cost, so
a gauge's snprintf counts as the gauge's and a platform dlopen as the
platform layer's.
"""
import re
import sys
from collections import defaultdict

PARTS = ["gauges", "platform", "GaugeSound", "event log", "host"]


PLATFORM_FUNCTIONS = ("LoadLibraryA(", "GetModuleHandleA(", "GetProcAddress(", "FreeLibrary(")


def part_of(obj, source, fn):
    """The part a function belongs to, by its object, its source file (which
    callgrind may give as that of code inlined at its start) and its name."""
    base = obj.rsplit("/", 1)[-1]
    if source.endswith("platform/dynamic_library.cpp") or fn.startswith(PLATFORM_FUNCTIONS):
        return "platform"
    if base.startswith("GaugeSound"):
        return "GaugeSound"
    if "TOVRIX" in base:
        return "gauges"
    if base == "tovrix":
        if source.endswith(("sim/event_log.cpp", "formats/json_number.cpp")) or fn.startswith(
                ("tovrix::host::EventLog::", "tovrix::host::append_number(", "tovrix::host::append_quoted(")):
            return "event log"
        return "host"
    return None  # a system library: counted with its callers


def main():
    path, frames = sys.argv[1], int(sys.argv[2])
    names = {"ob": {}, "fn": {}, "fl": {}}

    def name(kind, text):
        m = re.match(r"\((\d+)\)(?: (.*))?", text)
        if not m:
            return text
        if m.group(2) is not None:
            names[kind][m.group(1)] = m.group(2)
        return names[kind].get(m.group(1), text)

    own = defaultdict(int)         # function -> own instructions
    calls = defaultdict(int)       # (caller, callee) -> inclusive instructions
    source = {}                    # function -> the file it is defined in
    obj = cobj = fl = cfl = ""
    fn = cfn = None
    pending_call = False
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            if line.startswith("ob="):
                obj = cobj = name("ob", line[3:])
            elif line.startswith("fl="):
                fl = cfl = name("fl", line[3:])
            elif line.startswith(("fi=", "fe=")):
                name("fl", line[3:])
            elif line.startswith("fn="):
                fn = (obj, name("fn", line[3:]))
                source[fn] = fl
                cobj, cfl = obj, fl
            elif line.startswith("cob="):
                cobj = name("ob", line[4:])
            elif line.startswith(("cfi=", "cfl=")):
                cfl = name("fl", line[4:])
            elif line.startswith("cfn="):
                cfn = (cobj, name("fn", line[4:]))
                source.setdefault(cfn, cfl)
            elif line.startswith("calls="):
                pending_call = True
            elif line[0].isdigit() or line[0] in "+-*":
                fields = line.split()
                cost = int(fields[1]) if len(fields) > 1 else 0
                if pending_call:
                    calls[(fn, cfn)] += cost
                    pending_call = False
                    cobj, cfl = obj, fl
                else:
                    own[fn] += cost

    part = {f: part_of(f[0], file, f[1]) for f, file in source.items()}

    # A system function's own instructions are shared among its callers in
    # proportion to what each call cost, up to the first caller of ours.
    callers = defaultdict(list)
    for (caller, callee), cost in calls.items():
        if not part[callee] and caller != callee:
            callers[callee].append((caller, cost))
    shares = {}

    def share(f, seen=()):
        if part[f]:
            return {part[f]: 1.0}
        if f in shares:
            return shares[f]
        result = defaultdict(float)
        incoming = [(c, cost) for c, cost in callers[f] if c not in seen]
        whole = sum(cost for _, cost in incoming)
        for caller, cost in incoming:
            if whole:
                for p, fraction in share(caller, seen + (f,)).items():
                    result[p] += fraction * cost / whole
        shares[f] = result
        return result

    totals = defaultdict(float)
    for f, cost in own.items():
        for p, fraction in share(f).items():
            totals[p] += fraction * cost
    measured = sum(own.values())

    print(f"{'part':<12}{'instructions per frame':>24}")
    for p in PARTS:
        print(f"{p:<12}{totals[p] / frames:>24,.0f}")
    print(f"{'whole frame':<12}{measured / frames:>24,.0f}")


main()
