#!/usr/bin/env python3
"""Runs the whole-process scenarios of wf_scenario beside vim doing the same work, in one run,
and prints medians of several runs with the peak memory and whether each target is met.

Usage: compare.py SCENARIO_BINARY CORPUS_DIR [--runs N] [--only SUBSTRING]

Times are those of the operation itself on both sides: wf_scenario measures its message, vim
measures its command with reltime(). Peak memory is /usr/bin/time -v's maximum resident set.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

MARK = "ZQXJVKMARKER"
MARK_RU = "ЖЩЭЪМАРКЕР"
TIMEOUT = 600  # seconds for one run; a run that takes longer fails the comparison
VIM = ["vim", "-u", "NONE", "-i", "NONE", "-n", "-es"]


def run_timed(cmd):
    """Runs cmd under /usr/bin/time -v: (stdout, peak RSS in bytes)."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as tf:
        p = subprocess.run(["/usr/bin/time", "-v", "-o", tf.name] + cmd, timeout=TIMEOUT,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if p.returncode != 0:
            raise RuntimeError(f"{' '.join(cmd)} failed: {p.stderr.strip()}")
        m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", tf.read())
        return p.stdout, int(m.group(1)) * 1024 if m else 0


def ours(binary, args, scratch):
    out, rss = run_timed([binary] + args)
    vals = dict(re.findall(r"(\w+)=([-\d.]+)", out))
    return {k: float(v) for k, v in vals.items()}, rss


def vim(file, before, op, scratch, setup=()):
    """vim loads file (with `before` options), then runs op; returns (load s, op s, peak)."""
    stamp = os.path.join(scratch, "vim.times")
    cmd = VIM + ["--cmd", "set enc=utf-8"] + [a for b in before for a in ("--cmd", b)]
    cmd += ["--cmd", "let g:t=reltime()", "-c", "let g:load=reltimefloat(reltime(g:t))"]
    cmd += [a for s in setup for a in ("-c", s)]
    cmd += ["-c", "let g:t=reltime()"] + [a for o in op for a in ("-c", o)]
    cmd += ["-c", "let g:op=reltimefloat(reltime(g:t))",
            "-c", f"call writefile([string(g:load), string(g:op)], '{stamp}')",
            "-c", "qa!", file]
    _, rss = run_timed(cmd)
    with open(stamp) as f:
        load, op = (float(x) for x in f.read().split())
    return load, op, rss


def median(xs):
    return statistics.median(xs) if xs else float("nan")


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
    empty = os.path.join(scratch, "empty.txt")
    open(empty, "wb").close()
    save_ours = os.path.join(scratch, "saved_ours.txt")
    save_vim = os.path.join(scratch, "saved_vim.txt")

    def vim_open(f, fenc):
        return lambda: vim(f, [f"set fencs={fenc}"], [], scratch)

    # (label, file, our arguments, how to run vim or None, what we read from ours)
    S = []
    def add(label, our_args, vim_run=None, key="seconds"):
        S.append((label, our_args, vim_run, key))

    A, D, F, G = c("a_ascii_lf.txt"), c("d_ru_utf8.txt"), c("f_one_line.txt"), c("g_short_lines.txt")
    add("open (a)", ["open", A, "--enc", "1"], vim_open(A, "ucs-bom,utf-8,default,latin1"))
    add("open (a) wrap words", ["open", A, "--enc", "1", "--wrap", "words"])
    add("open (a) wrap chars", ["open", A, "--enc", "1", "--wrap", "chars"])
    add("open (c) CP1251", ["open", c("c_ru_cp1251.txt"), "--enc", "1"],
        vim_open(c("c_ru_cp1251.txt"), "cp1251"))
    add("open (d) UTF-8", ["open", D, "--enc", "2"], vim_open(D, "utf-8"))
    add("open (e) UTF-16", ["open", c("e_ru_utf16le.txt"), "--enc", "0"],
        vim_open(c("e_ru_utf16le.txt"), "ucs-bom"))
    add("open (f) one line", ["open", F, "--enc", "1"], vim_open(F, "ucs-bom,utf-8,default,latin1"))
    add("open (f) wrap words", ["open", F, "--enc", "1", "--wrap", "words"])
    add("open (g) 1M short lines", ["open", G, "--enc", "1"], vim_open(G, "ucs-bom,utf-8,default,latin1"))
    add("open empty file", ["open", empty, "--enc", "1"])
    add("find marker (a) nocase", ["find", A, "--enc", "1", "--text", MARK],
        lambda: vim(A, ["set ignorecase"], [f"silent! /{MARK}"], scratch))
    add("find marker (d) nocase", ["find", D, "--enc", "2", "--text", MARK_RU],
        lambda: vim(D, ["set fencs=utf-8", "set ignorecase"], [f"silent! /{MARK_RU}"], scratch))
    add("find marker (a) case", ["find", A, "--enc", "1", "--text", MARK, "--case"],
        lambda: vim(A, [], [f"silent! /{MARK}"], scratch))
    add("find marker (f) nocase", ["find", F, "--enc", "1", "--text", MARK],
        lambda: vim(F, ["set ignorecase"], [f"silent! /{MARK}"], scratch))
    add("replace all (a) the->THE", ["replace", A, "--enc", "1", "--text", "the", "--with", "THE",
                                     "--case"],
        lambda: vim(A, [], ["silent %s/the/THE/g"], scratch))
    add("undo replace all (a)", ["undo-replace", A, "--enc", "1", "--text", "the", "--with",
                                 "THE", "--case"],
        lambda: vim(A, [], ["silent undo"], scratch,
                    setup=["silent %s/the/THE/g"]))
    add("replace all (f) the->THE", ["replace", F, "--enc", "1", "--text", "the", "--with", "THE",
                                     "--case"])
    add("replace all (f) wrap", ["replace", F, "--enc", "1", "--text", "the", "--with", "THE",
                                 "--case", "--wrap", "words"])
    add("save (a) ANSI", ["save", A, "--enc", "1", "--out", save_ours, "--save-enc", "1"],
        lambda: vim(A, [], [f"silent w! {save_vim}"], scratch))
    add("save (a) UTF-16", ["save", A, "--enc", "1", "--out", save_ours, "--save-enc", "3",
                            "--bom"],
        lambda: vim(A, [], [f"silent w! {save_vim}"], scratch,
                    setup=["set fenc=utf-16le bomb"]))
    for label, f in (("1M lines", A), ("10k lines", ten_k)):
        for op in ("type", "backspace", "enter"):
            add(f"{op} x200, {label}, wrap", [op, f, "--enc", "1", "--wrap", "words",
                                               "--count", "200"], key="median_us")
    add("type x50 middle of (f), wrap", ["type", F, "--enc", "1", "--wrap", "words",
                                         "--count", "50"], key="median_us")

    results = {}
    for label, args, vim_run, key in S:
        if a.only and a.only not in label:
            continue
        rows = {"ours": [], "p99": [], "rss": [], "vim": [], "vimrss": [], "extra": {}}
        for _ in range(a.runs):
            for p in (save_ours, save_vim):
                if os.path.exists(p):
                    os.remove(p)
            vals, rss = ours(a.binary, args, scratch)
            rows["ours"].append(vals[key] if key != "median_us" else vals[key] / 1e6)
            rows["p99"].append(vals.get("p99_us", 0) / 1e6)
            rows["rss"].append(rss)
            rows["extra"] = vals
            if vim_run:
                load, op, vrss = vim_run()
                rows["vim"].append(load if label.startswith("open") else op)
                rows["vimrss"].append(vrss)
        results[label] = rows
        ov = median(rows["ours"])
        vv = median(rows["vim"]) if rows["vim"] else None
        print(f"  {label}: ours {ov:.4f} s" + (f", vim {vv:.4f} s" if vv else ""),
              file=sys.stderr, flush=True)

    def med(label, what="ours"):
        r = results.get(label)
        return median(r[what]) if r and r[what] else None

    size = lambda p: os.path.getsize(p)
    targets = {
        "open (a)": ("<= vim", lambda: med("open (a)", "vim")),
        "open (c) CP1251": ("<= vim/2", lambda: med("open (c) CP1251", "vim") / 2),
        "open (d) UTF-8": ("<= vim", lambda: med("open (d) UTF-8", "vim")),
        "open (e) UTF-16": ("<= vim", lambda: med("open (e) UTF-16", "vim")),
        "open (a) wrap words": ("<= 2x open (a)", lambda: 2 * med("open (a)")),
        "open (f) one line": ("< 1 s", lambda: 1.0),
        "open (f) wrap words": ("< 1 s", lambda: 1.0),
        "find marker (f) nocase": ("< 1 s", lambda: 1.0),
        "replace all (f) the->THE": ("< 1 s", lambda: 1.0),
        "replace all (f) wrap": ("< 1 s", lambda: 1.0),
        "type x50 middle of (f), wrap": ("< 1 s", lambda: 1.0),
        "find marker (a) nocase": ("<= vim", lambda: med("find marker (a) nocase", "vim")),
        "find marker (d) nocase": ("<= vim", lambda: med("find marker (d) nocase", "vim")),
        "replace all (a) the->THE": ("<= vim/2",
                                     lambda: med("replace all (a) the->THE", "vim") / 2),
        "undo replace all (a)": ("<= vim %s/2",
                                 lambda: med("replace all (a) the->THE", "vim") / 2),
        "save (a) ANSI": ("<= vim", lambda: med("save (a) ANSI", "vim")),
        "save (a) UTF-16": ("<= vim", lambda: med("save (a) UTF-16", "vim")),
    }
    for label, *_ in S:
        if "x200" in label:
            targets[label] = ("<= 50 us", lambda: 50e-6)

    print()
    print(f"{'work':34s} {'ours':>10s} {'vim':>10s} {'ratio':>7s} {'ours MB':>8s} "
          f"{'vim MB':>7s}  target")
    unit = lambda s: f"{s * 1e6:8.1f}us" if s < 0.01 else f"{s:9.3f}s"
    for label, *_ in S:
        if label not in results:
            continue
        r = results[label]
        ov, vv = median(r["ours"]), (median(r["vim"]) if r["vim"] else None)
        ratio = f"{ov / vv:7.2f}" if vv else f"{'':7s}"
        target = ""
        if label in targets:
            text, bound = targets[label]
            try:
                b = bound()
                target = f"{text}: {'met' if ov <= b else 'NOT met'} ({ov / b:.2f} of bound)"
            except TypeError:
                target = f"{text}: not measured"
        if r["p99"] and max(r["p99"]) > 0:
            target += f"  p99 {median(r['p99']) * 1e6:.0f} us"
        vmb = f"{median(r['vimrss']) / 1e6:7.0f}" if r["vimrss"] else f"{'':7s}"
        print(f"{label:34s} {unit(ov):>10s} {unit(vv) if vv else '':>10s} {ratio} "
              f"{median(r['rss']) / 1e6:8.0f} {vmb}  {target}")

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
              f"(target <= 72: {'met' if per <= 72 else 'NOT met'})")


if __name__ == "__main__":
    main()
