#!/usr/bin/env python3
"""Plugin-own instructions per callgrind dump: self cost of the plugin's functions plus calls it
makes into the C/C++ runtime; calls into anything else (the GL driver) are counted apart."""
import argparse
import re

RUNTIME = re.compile(r"lib(stdc\+\+|c|m|gcc_s|pthread)[.-]|ld-linux")
NAMED = re.compile(r"^\((\d+)\)(?: (.*))?$")


def resolve(table, text):
    m = NAMED.match(text.strip())
    if not m:
        return text.strip()
    if m.group(2) is not None:
        table[m.group(1)] = m.group(2)
    return table.get(m.group(1), "?")


def parse(path, own):
    objects, functions = {}, {}
    cur_ob = callee_ob = None
    pending_call = False
    own_ir = driver_ir = 0
    for line in open(path, errors="replace"):
        if line.startswith("ob="):
            cur_ob = resolve(objects, line[3:])
        elif line.startswith("cob="):
            callee_ob = resolve(objects, line[4:])
        elif line.startswith("fn="):
            resolve(functions, line[3:])
            callee_ob = None
        elif line.startswith("cfn=") or line.startswith("cfi=") or line.startswith("cfl="):
            if line.startswith("cfn="):
                resolve(functions, line[4:])
        elif line.startswith("calls="):
            pending_call = True
        elif line[:1].isdigit() or line[:1] in "+-*":
            parts = line.split()
            ir = int(parts[1]) if len(parts) > 1 else 0
            in_own = cur_ob is not None and cur_ob.endswith(own)
            if pending_call:
                target = callee_ob or cur_ob
                if in_own and not target.endswith(own):
                    if RUNTIME.search(target):
                        own_ir += ir
                    else:
                        driver_ir += ir
                pending_call = False
                callee_ob = None
            elif in_own:
                own_ir += ir
    return own_ir, driver_ir


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--object", required=True, help="file name of the plugin library")
    ap.add_argument("--label", default="")
    ap.add_argument("--frames", type=int, required=True, help="frames more in the second run")
    ap.add_argument("short", help="callgrind output of the shorter run (host thread)")
    ap.add_argument("long", help="callgrind output of the longer run (host thread)")
    a = ap.parse_args()
    # The difference of two runs leaves only steady frames: set-up and warm-up cancel out.
    own0, drv0 = parse(a.short, a.object)
    own1, drv1 = parse(a.long, a.object)
    own = (own1 - own0) / a.frames
    drv = (drv1 - drv0) / a.frames
    print(f"  {a.label}, callgrind: plugin {own / 1000:.1f} k instructions per frame "
          f"(~{own / 1000:.0f} us at one instruction per ns), "
          f"GL library behind its calls {drv / 1000:.1f} k")


if __name__ == "__main__":
    main()
