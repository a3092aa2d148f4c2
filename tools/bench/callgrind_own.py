#!/usr/bin/env python3
"""Plugin-own instructions per callgrind dump: self cost of the plugin's functions plus calls it
makes into the C/C++ runtime; calls into anything else (the GL driver) are counted apart."""
import argparse
import re
import statistics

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
    ap.add_argument("--skip", type=int, default=0, help="frames to skip (warm-up)")
    ap.add_argument("dumps", nargs="+")
    a = ap.parse_args()

    def part(p):
        m = re.search(r"\.(\d+)-\d+$", p)
        return int(m.group(1)) if m else 0

    frames = [parse(p, a.object) for p in sorted(a.dumps, key=part)]
    frames = [f for f in frames if f[0] or f[1]][a.skip:]
    if not frames:
        print(f"{a.label}: no frames")
        return
    own = statistics.median(f[0] for f in frames)
    drv = statistics.median(f[1] for f in frames)
    print(f"  {a.label:<9} {len(frames)} frames: plugin {own / 1000:.1f} k instructions/frame "
          f"(~{own / 1000:.1f} us at 1 instruction/ns; max {max(f[0] for f in frames) / 1000:.1f} k),"
          f" GL calls {drv / 1000:.1f} k instructions in the driver")


if __name__ == "__main__":
    main()
