#!/usr/bin/env python3
"""Start-up beside gvim and SciTE, each process measured from outside: from the moment it is
started to its first window mapped on an X server (Xvfb, no window manager), with no file; and
the whole process opening the 100 MiB file given on its command line and ending (Wrenfold
headless, with a script that ends once the file is shown; vim reading it in Ex mode).

Usage: startup.py WRENFOLD CORPUS_DIR [--runs N]      (runs itself inside xvfb-run)

Targets: Wrenfold's start to its first window at most half of SciTE's; opening the 100 MiB file
from the command line no slower than vim's whole process.
"""
import argparse
import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("map", XMapEvent), ("pad", ctypes.c_long * 24)]


class X:
    """Watches the root window for top-level windows being mapped."""

    def __init__(self):
        self.lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.lib.XPending.argtypes = [ctypes.c_void_p]
        self.lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        self.lib.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        self.display = self.lib.XOpenDisplay(None)
        if not self.display:
            sys.exit("startup: no X display")
        root = self.lib.XDefaultRootWindow(self.display)
        self.lib.XSelectInput(self.display, root, SUBSTRUCTURE_NOTIFY_MASK)
        self.lib.XFlush(self.display)

    def drain(self):
        event = XEvent()
        while self.lib.XPending(self.display):
            self.lib.XNextEvent(self.display, ctypes.byref(event))

    def wait_for_map(self, deadline):
        """Seconds since the epoch of perf_counter when a top-level window was mapped."""
        import select
        fd = self.lib.XConnectionNumber(self.display)
        event = XEvent()
        while True:
            while self.lib.XPending(self.display):
                self.lib.XNextEvent(self.display, ctypes.byref(event))
                if event.type == MAP_NOTIFY and not event.map.override_redirect:
                    return time.perf_counter()
            left = deadline - time.perf_counter()
            if left <= 0:
                return None
            select.select([fd], [], [], left)


def first_window(x, cmd, home):
    """Seconds from starting cmd to its first mapped window; the process is then ended. Each
    program keeps one home (and cache) across its runs, as a user's second start has it."""
    x.drain()
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         stdin=subprocess.DEVNULL,
                         env=dict(os.environ, HOME=home, XDG_CONFIG_HOME=home,
                                  XDG_CACHE_HOME=os.path.join(home, ".cache")))
    mapped = x.wait_for_map(start + 30)
    p.kill()
    p.wait()
    if mapped is None:
        raise RuntimeError(f"{cmd[0]} showed no window within 30 s")
    return mapped - start


def whole(cmd, stdin=None):
    start = time.perf_counter()
    p = subprocess.run(cmd, input=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                       text=True, timeout=600)
    if p.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} failed: {p.stderr.strip()}")
    return time.perf_counter() - start


def main():
    if not os.environ.get("WF_IN_XVFB"):
        os.environ["WF_IN_XVFB"] = "1"
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24",
                               sys.executable] + sys.argv)
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("corpus")
    ap.add_argument("--runs", type=int, default=5)
    a = ap.parse_args()
    x = X()
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        home = os.path.join(tmp, "home")
        ours = [a.binary, "--home", home]
        starts = {"Wrenfold": ours}
        if shutil.which("scite"):
            starts["SciTE"] = ["scite"]
        if shutil.which("gvim"):
            starts["gvim"] = ["gvim", "-f", "-u", "NONE", "-U", "NONE", "-i", "NONE", "-n"]
        times = {name: [] for name in starts}
        homes = {name: tempfile.mkdtemp(dir=tmp) for name in starts}
        for _ in range(a.runs):
            for name, cmd in starts.items():
                times[name].append(first_window(x, cmd, homes[name]))
        med = {name: statistics.median(ts) * 1000 for name, ts in times.items()}
        for name in starts:
            rows.append((f"start to first window: {name}", med[name], None))
        if "SciTE" in med:
            rows.append(("  target: Wrenfold <= half of SciTE", med["Wrenfold"],
                         med["Wrenfold"] <= med["SciTE"] / 2))

        script = os.path.join(tmp, "shown.wfs")
        with open(script, "w") as f:
            f.write("check documents 1\n")
        # Without a display: up to the first frame painted (when the script's first step runs),
        # and out again.
        headless = statistics.median(
            whole(ours + ["--headless", "--script", script]) for _ in range(a.runs)) * 1000
        rows.append(("headless, to the first frame and out: Wrenfold", headless, None))

        big = os.path.join(a.corpus, "a_ascii_lf.txt")
        ours_open = [statistics.median(
            whole(ours + ["--headless", "--script", script, big]) for _ in range(a.runs)) * 1000]
        vim_open = [statistics.median(
            whole(["vim", "-u", "NONE", "-i", "NONE", "-n", "-es", "-c", "q", big])
            for _ in range(a.runs)) * 1000]
        rows.append(("100 MiB file, whole process: Wrenfold", ours_open[0], None))
        rows.append(("100 MiB file, whole process: vim", vim_open[0], None))
        rows.append(("  target: Wrenfold <= vim", ours_open[0], ours_open[0] <= vim_open[0]))
    print(f"{'start-up (median of %d runs)' % a.runs:<48}{'ms':>10}")
    failed = False
    for label, ms, ok in rows:
        mark = "" if ok is None else ("  ok" if ok else "  MISSED")
        failed |= ok is False
        print(f"{label:<48}{ms:>10.1f}{mark}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
