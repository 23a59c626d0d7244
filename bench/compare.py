#!/usr/bin/env python3
"""Runs the whole-process scenarios of wf_scenario beside vim doing the same work, in one run,
and prints medians of several runs with the peak memory and whether each target is met.

Usage: compare.py SCENARIO_BINARY CORPUS_DIR [--runs N] [--only SUBSTRING]

Times are those of the operation itself on both sides: wf_scenario measures its message, vim
measures its command with reltime(); rows marked "whole process" time the process from its start
to its exit on both sides. Peak memory is /usr/bin/time -v's maximum resident set.

vim runs twice: as it is, and with glibc's malloc asking for huge pages for its large blocks
(GLIBC_TUNABLES=glibc.malloc.hugetlb=1), as our own allocator does. Where the first touch of a
page is expensive (virtual machines), the memory alone makes a large difference; the ratios and
the targets are stated against the second run, the same memory on both sides.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

MARK = "ZQXJVKMARKER"
MARK_RU = "ЖЩЭЪМАРКЕР"
TIMEOUT = 600  # seconds for one run; a run that takes longer fails the comparison
VIM = ["vim", "-u", "NONE", "-i", "NONE", "-n", "-es"]
HUGE_PAGES = {"GLIBC_TUNABLES": "glibc.malloc.hugetlb=1"}


def run_timed(cmd, env=None):
    """Runs cmd under /usr/bin/time -v: (stdout, peak RSS in bytes, wall seconds)."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as tf:
        start = time.perf_counter()
        p = subprocess.run(["/usr/bin/time", "-v", "-o", tf.name] + cmd, timeout=TIMEOUT,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                           env=dict(os.environ, **env) if env else None)
        wall = time.perf_counter() - start
        if p.returncode != 0:
            raise RuntimeError(f"{' '.join(cmd)} failed: {p.stderr.strip()}")
        m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", tf.read())
        return p.stdout, int(m.group(1)) * 1024 if m else 0, wall


def ours(binary, args, scratch):
    out, rss, wall = run_timed([binary] + args)
    vals = dict(re.findall(r"(\w+)=([-\d.]+)", out))
    vals = {k: float(v) for k, v in vals.items()}
    vals["wall"] = wall
    return vals, rss


def vim(file, before, op, scratch, setup=(), env=None):
    """vim loads file (with `before` options), then runs op; returns (load s, op s, peak, wall s)."""
    stamp = os.path.join(scratch, "vim.times")
    cmd = VIM + ["--cmd", "set enc=utf-8"] + [a for b in before for a in ("--cmd", b)]
    cmd += ["--cmd", "let g:t=reltime()", "-c", "let g:load=reltimefloat(reltime(g:t))"]
    cmd += [a for s in setup for a in ("-c", s)]
    cmd += ["-c", "let g:t=reltime()"] + [a for o in op for a in ("-c", o)]
    cmd += ["-c", "let g:op=reltimefloat(reltime(g:t))",
            "-c", f"call writefile([string(g:load), string(g:op)], '{stamp}')",
            "-c", "qa!", file]
    _, rss, wall = run_timed(cmd, env)
    with open(stamp) as f:
        load, op = (float(x) for x in f.read().split())
    return load, op, rss, wall


def median(xs):
    return statistics.median(xs) if xs else float("nan")


def make_long_line(source, path, copies):
    """One line of `copies` times the text of source's single line, joined by spaces."""
    with open(source, "rb") as f:
        line = f.read().rstrip(b"\n")
    with open(path + ".part", "wb") as out:
        for k in range(copies):
            out.write(line if k == 0 else b" " + line)
        out.write(b"\n")
    os.replace(path + ".part", path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("corpus")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--only", default="")
    a = ap.parse_args()
    c = lambda name: os.path.join(a.corpus, name)
    scratch = tempfile.mkdtemp(prefix="wf-compare-")
    ten_k = c("a_10000_lines.txt")
    if not os.path.exists(ten_k):
        with open(c("a_ascii_lf.txt"), "rb") as src, open(ten_k, "wb") as dst:
            for _, line in zip(range(10000), src):
                dst.write(line)
    huge_line = c("h_200mb_line.txt")
    if not os.path.exists(huge_line):
        make_long_line(c("f_one_line.txt"), huge_line, 10)
    empty = os.path.join(scratch, "empty.txt")
    open(empty, "wb").close()
    save_ours = os.path.join(scratch, "saved_ours.txt")
    save_vim = os.path.join(scratch, "saved_vim.txt")

    # A vim run is a function of its environment: (load s, op s, peak, wall s).
    def vim_open(f, fenc):
        return lambda env: vim(f, [f"set fencs={fenc}"], [], scratch, env=env)

    def vim_op(f, before, op, setup=()):
        return lambda env: vim(f, before, op, scratch, setup=setup, env=env)

    # (label, file, our arguments, how to run vim or None, what we read from ours)
    S = []
    def add(label, our_args, vim_run=None, key="seconds"):
        S.append((label, our_args, vim_run, key))

    A, D, F, G = c("a_ascii_lf.txt"), c("d_ru_utf8.txt"), c("f_one_line.txt"), c("g_short_lines.txt")
    ANY = "ucs-bom,utf-8,default,latin1"
    add("open (a)", ["open", A, "--enc", "1"], vim_open(A, ANY))
    add("open (a) wrap words", ["open", A, "--enc", "1", "--wrap", "words"])
    add("open (a) wrap chars", ["open", A, "--enc", "1", "--wrap", "chars"])
    add("open (c) CP1251", ["open", c("c_ru_cp1251.txt"), "--enc", "1"],
        vim_open(c("c_ru_cp1251.txt"), "cp1251"))
    add("open (d) UTF-8", ["open", D, "--enc", "2"], vim_open(D, "utf-8"))
    add("open (e) UTF-16", ["open", c("e_ru_utf16le.txt"), "--enc", "0"],
        vim_open(c("e_ru_utf16le.txt"), "ucs-bom"))
    add("open (f) one line", ["open", F, "--enc", "1"], vim_open(F, ANY))
    add("open (f) wrap words", ["open", F, "--enc", "1", "--wrap", "words"])
    add("open (g) 1M short lines", ["open", G, "--enc", "1"], vim_open(G, ANY))
    add("open (g), whole process", ["open", G, "--enc", "1"], vim_open(G, ANY), key="wall")
    add("open empty file", ["open", empty, "--enc", "1"])
    add("open empty, whole process", ["open", empty, "--enc", "1"], vim_open(empty, ANY),
        key="wall")
    add("find marker (a) nocase", ["find", A, "--enc", "1", "--text", MARK],
        vim_op(A, ["set ignorecase"], [f"silent! /{MARK}"]))
    add("find marker (d) nocase", ["find", D, "--enc", "2", "--text", MARK_RU],
        vim_op(D, ["set fencs=utf-8", "set ignorecase"], [f"silent! /{MARK_RU}"]))
    add("find marker (a) case", ["find", A, "--enc", "1", "--text", MARK, "--case"],
        vim_op(A, [], [f"silent! /{MARK}"]))
    add("find marker (f) nocase", ["find", F, "--enc", "1", "--text", MARK],
        vim_op(F, ["set ignorecase"], [f"silent! /{MARK}"]))
    add("replace all (a) the->THE", ["replace", A, "--enc", "1", "--text", "the", "--with", "THE",
                                     "--case"],
        vim_op(A, [], ["silent %s/the/THE/g"]))
    add("undo replace all (a)", ["undo-replace", A, "--enc", "1", "--text", "the", "--with",
                                 "THE", "--case"],
        vim_op(A, [], ["silent undo"], setup=["silent %s/the/THE/g"]))
    add("replace all (f) the->THE", ["replace", F, "--enc", "1", "--text", "the", "--with", "THE",
                                     "--case"])
    add("replace all (f) wrap", ["replace", F, "--enc", "1", "--text", "the", "--with", "THE",
                                 "--case", "--wrap", "words"])
    add("save (a) ANSI", ["save", A, "--enc", "1", "--out", save_ours, "--save-enc", "1"],
        vim_op(A, [], [f"silent w! {save_vim}"]))
    add("save (a) UTF-16", ["save", A, "--enc", "1", "--out", save_ours, "--save-enc", "3",
                            "--bom"],
        vim_op(A, [], [f"silent w! {save_vim}"], setup=["set fenc=utf-16le bomb"]))
    for label, f in (("1M lines", A), ("10k lines", ten_k)):
        for op in ("type", "backspace", "enter"):
            add(f"{op} x200, {label}, wrap", [op, f, "--enc", "1", "--wrap", "words",
                                               "--count", "200"], key="median_us")
    # The long lines are RealLine 0; the middle RealLine of those files is the empty last one.
    add("type x50 middle of (f), wrap", ["type", F, "--enc", "1", "--wrap", "words",
                                         "--line", "0", "--count", "50"], key="median_us")
    for wrap in ("off", "words"):
        for op in ("type", "backspace", "enter"):
            add(f"{op} x20 middle of 200 MB line" + (", wrap" if wrap != "off" else ""),
                [op, huge_line, "--enc", "1", "--wrap", wrap, "--line", "0", "--count", "20"],
                key="median_us")

    results = {}
    for label, args, vim_run, key in S:
        if a.only and a.only not in label:
            continue
        rows = {"ours": [], "p99": [], "p99cpu": [], "rss": [], "extra": {}}
        for side in ("vim", "vimrss", "vimH", "vimHrss"):
            rows[side] = []
        for _ in range(a.runs):
            for p in (save_ours, save_vim):
                if os.path.exists(p):
                    os.remove(p)
            vals, rss = ours(a.binary, args, scratch)
            rows["ours"].append(vals[key] if key != "median_us" else vals[key] / 1e6)
            rows["p99"].append(vals.get("p99_us", 0) / 1e6)
            rows["p99cpu"].append(vals.get("p99_cpu_us", 0) / 1e6)
            rows["rss"].append(rss)
            rows["extra"] = vals
            if vim_run:
                for side, env in (("vim", None), ("vimH", HUGE_PAGES)):
                    load, op, vrss, wall = vim_run(env)
                    rows[side].append(wall if key == "wall" else
                                      load if label.startswith("open") else op)
                    rows[side + "rss"].append(vrss)
        results[label] = rows
        ov = median(rows["ours"])
        vv = median(rows["vim"]) if rows["vim"] else None
        vh = median(rows["vimH"]) if rows["vimH"] else None
        p99 = median(rows["p99"])
        print(f"  {label}: ours {ov:.6f} s {median(rows['rss']) / 1e6:.0f} MB" +
              (f" p99 {p99 * 1e6:.0f} us (cpu {median(rows['p99cpu']) * 1e6:.0f} us)"
               if p99 > 0 else "") +
              (f", vim {vv:.4f} s, vim huge pages {vh:.4f} s" if vv else ""),
              file=sys.stderr, flush=True)

    def med(label, what="ours"):
        r = results.get(label)
        return median(r[what]) if r and r[what] else None

    size = lambda p: os.path.getsize(p)
    vim_times = lambda label, k=1.0: (lambda: k * med(label, "vimH"))
    targets = {
        "open (a)": ("<= 0.8x vim", vim_times("open (a)", 0.8)),
        "open (c) CP1251": ("<= vim/2", vim_times("open (c) CP1251", 0.5)),
        "open (d) UTF-8": ("<= 0.8x vim", vim_times("open (d) UTF-8", 0.8)),
        "open (e) UTF-16": ("<= vim", vim_times("open (e) UTF-16")),
        "open (a) wrap words": ("<= 2x open (a)", lambda: 2 * med("open (a)")),
        "open (f) one line": ("<= vim, < 1 s", lambda: min(1.0, med("open (f) one line", "vimH"))),
        "open (f) wrap words": ("<= 1.5x open (f)", lambda: 1.5 * med("open (f) one line")),
        "open (g), whole process": ("<= vim", vim_times("open (g), whole process")),
        "find marker (f) nocase": ("< 1 s", lambda: 1.0),
        "replace all (f) the->THE": ("< 1 s", lambda: 1.0),
        "replace all (f) wrap": ("< 1 s", lambda: 1.0),
        "type x50 middle of (f), wrap": ("< 1 s", lambda: 1.0),
        "find marker (a) nocase": ("<= vim", vim_times("find marker (a) nocase")),
        "find marker (d) nocase": ("<= vim", vim_times("find marker (d) nocase")),
        "replace all (a) the->THE": ("<= vim/2", vim_times("replace all (a) the->THE", 0.5)),
        "undo replace all (a)": ("<= vim %s/2", vim_times("replace all (a) the->THE", 0.5)),
        "save (a) ANSI": ("<= vim", vim_times("save (a) ANSI")),
        "save (a) UTF-16": ("<= vim", vim_times("save (a) UTF-16")),
    }
    p99_bound = {}
    for label, *_ in S:
        if "x200" in label:
            targets[label] = ("<= 50 us", lambda: 50e-6)
            if label.startswith("type"):
                p99_bound[label] = 150e-6
        if "200 MB line" in label:
            targets[label] = ("<= 5 ms", lambda: 5e-3)

    print()
    print("vim: as it is; vim hp: with huge pages for malloc (GLIBC_TUNABLES=glibc.malloc.hugetlb=1);"
          " ratio and targets against vim hp")
    print(f"{'work':40s} {'ours':>10s} {'vim':>10s} {'vim hp':>10s} {'ratio':>6s} {'ours MB':>8s} "
          f"{'vim MB':>7s} {'hp MB':>6s}  target")
    unit = lambda s: f"{s * 1e6:8.1f}us" if s < 0.01 else f"{s:9.3f}s"
    for label, *_ in S:
        if label not in results:
            continue
        r = results[label]
        ov = median(r["ours"])
        vv = median(r["vim"]) if r["vim"] else None
        vh = median(r["vimH"]) if r["vimH"] else None
        ratio = f"{ov / vh:6.2f}" if vh else f"{'':6s}"
        target = ""
        if label in targets:
            text, bound = targets[label]
            try:
                b = bound()
                target = f"{text}: {'met' if ov <= b else 'NOT met'} ({ov / b:.2f} of bound)"
            except TypeError:
                target = f"{text}: not measured"
        if r["p99"] and max(r["p99"]) > 0:
            p99 = median(r["p99"])
            target += f"  p99 {p99 * 1e6:.0f} us"
            if label in p99_bound:
                b = p99_bound[label]
                target += f" (<= {b * 1e6:.0f} us: {'met' if p99 <= b else 'NOT met'})"
            # The processor time alone: what the keystroke cost when it kept the processor.
            target += f", cpu p99 {median(r['p99cpu']) * 1e6:.0f} us"
        mb = lambda xs: f"{median(xs) / 1e6:7.0f}" if xs else f"{'':7s}"
        print(f"{label:40s} {unit(ov):>10s} {unit(vv) if vv else '':>10s} "
              f"{unit(vh) if vh else '':>10s} {ratio} {median(r['rss']) / 1e6:8.0f} "
              f"{mb(r['vimrss'])} {mb(r['vimHrss']):>6s}  {target}")

    print()
    if "open (a)" in results:
        rss = median(results["open (a)"]["rss"])
        ratio = rss / size(A)
        print(f"memory after opening (a): {rss / 1e6:.0f} MB = {ratio:.2f}x the file "
              f"(target <= 2.7x: {'met' if ratio <= 2.7 else 'NOT met'})")
    if "open (g) 1M short lines" in results and "open empty file" in results:
        per = (median(results["open (g) 1M short lines"]["rss"]) -
               median(results["open empty file"]["rss"])) / 1_000_000
        print(f"memory per line on (g): {per:.1f} bytes above an empty document "
              f"(target <= 48: {'met' if per <= 48 else 'NOT met'})")


if __name__ == "__main__":
    main()
