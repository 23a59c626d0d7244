#!/usr/bin/env python3
"""The time from an input to its painted result in the real program, headless, for the actions
a user waits for: opening each menu and submenu, switching documents, going to the end, typing,
the find dialog, find next and the settings sheet; on an empty
document and on the document of a million short lines. The program measures itself
(WF_SCRIPT_TIMES: from the input to the moment its loop waits again with the screen presented).

Usage: ui_latency.py WRENFOLD CORPUS_DIR [--runs N]

Target: every action painted within 16 ms (one frame at 60 Hz) at the median, 50 ms at the 99th
percentile.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

# (label, lines that prepare the action, the line timed, lines that undo it). Find next starts
# from the top, so the "x" the typing action left (or the first short line) is always there.
ACTIONS = [
    ("menu Файл", [], 'menu "Файл"', ['key Escape']),
    ("menu Меню", [], 'menu "Меню"', ['key Escape']),
    ("submenu Правка", ['menu "Файл"'], 'tap 80 550', ['key Escape', 'key Escape']),
    ("switch document", [], 'key Ctrl+Tab', []),
    ("go to the end", [], 'key Ctrl+2', ['key Ctrl+1']),
    ("type a character", [], 'type "x"', []),
    ("Enter", [], 'key Enter', []),
    ("find dialog", [], 'key Ctrl+F', ['button "Отмена"']),
    ("find next", ['key Ctrl+1', 'key Ctrl+F', 'key Ctrl+A', 'type "x"'], 'button "Найти"',
     ['button "Отмена"']),
    ("settings sheet", [], 'menu "Меню" "Настройки..."', ['menu "Отмена"']),
]
REPEAT = 20


def script(actions, repeat):
    """The script and, for each timed line, its label."""
    lines = ["key Ctrl+N", "key Ctrl+Tab"]  # two documents to switch between
    labels = {}
    for _ in range(repeat):
        for label, before, timed, after in actions:
            lines += before + [timed]
            labels[len(lines)] = label
            lines += after
    return "\n".join(lines) + "\n", labels


def run(binary, args, text, labels):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "bench.wfs")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        times = os.path.join(tmp, "times")
        env = dict(os.environ, WF_SCRIPT_TIMES=times)
        p = subprocess.run([binary, "--home", os.path.join(tmp, "home"), "--headless",
                            "--script", path] + args, env=env, stderr=subprocess.PIPE, text=True,
                           timeout=600)
        if p.returncode != 0:
            sys.exit(f"ui_latency: the run failed ({p.returncode}): {p.stderr.strip()}")
        out = {}
        with open(times) as f:
            for line in f:
                n, us = line.split()
                if int(n) in labels:
                    out.setdefault(labels[int(n)], []).append(int(us) / 1000.0)
        return out


def p99(xs):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(len(xs) * 0.99))]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("corpus")
    ap.add_argument("--runs", type=int, default=5)
    a = ap.parse_args()
    text, labels = script(ACTIONS, REPEAT)
    documents = [("empty document", []),
                 ("1 M lines", [os.path.join(a.corpus, "g_short_lines.txt")])]
    print(f"{'UI latency (ms)':<34}{'median':>9}{'p99':>9}  target 16 / 50")
    failed = False
    for name, args in documents:
        samples = {}
        for _ in range(a.runs):
            for label, xs in run(a.binary, args, text, labels).items():
                samples.setdefault(label, []).extend(xs)
        for label, *_ in ACTIONS:
            xs = samples.get(label, [])
            if not xs:
                continue
            med, top = statistics.median(xs), p99(xs)
            ok = med <= 16 and top <= 50
            failed |= not ok
            print(f"{name + ': ' + label:<34}{med:>9.2f}{top:>9.2f}  {'ok' if ok else 'MISSED'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
