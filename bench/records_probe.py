"""Times the "Open record…" field keystroke by keystroke for
bench/compare-records, beside find(1) run on the same root for the same
text. The program runs on a private Xvfb display with a private session bus
and a scratch HOME; keys go in through XTest, as a user's would.

ours: from just before the key is sent to the paint of the match list that
      shows the matches of the text typed so far, as the program logs it
      (VANTREL_RECORD_PAINT_LOG: CLOCK_MONOTONIC, the clock of
      time.monotonic(), taken when the list's paint has run).
find: `find ROOT -maxdepth 1 -iname '*TEXT*'`, from its start to its exit,
      once per key in the same run.
The longest event-loop stall while typing comes from the stall log
(VANTREL_STALL_LOG, framework/StallMeter: stalls of 20 ms or more).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup_probe import start_bus, start_xvfb  # noqa: E402

LIMIT_S = 20.0
KEY_NAMES = {" ": "space", "(": "parenleft", ")": "parenright", "-": "minus"}


def window_of(d, pid):
    atom = d.intern_atom("_NET_WM_PID")
    for w in d.screen().root.query_tree().children:
        try:
            if w.get_attributes().map_state != X.IsViewable:
                continue
            prop = w.get_full_property(atom, X.AnyPropertyType)
        except Exception:
            continue
        if prop is not None and prop.value[0] == pid and w.get_wm_name() == "Form3":
            return w
    return None


def press(d, name, modifiers=()):
    held = [d.keysym_to_keycode(XK.string_to_keysym(m)) for m in modifiers]
    code = d.keysym_to_keycode(XK.string_to_keysym(KEY_NAMES.get(name, name)))
    for c in held:
        xtest.fake_input(d, X.KeyPress, c)
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    for c in reversed(held):
        xtest.fake_input(d, X.KeyRelease, c)
    d.sync()


def painted(log_path, query, after_line):
    """(monotonic ms, rows) of the first paint logged for `query` after line
    `after_line`, or None."""
    try:
        with open(log_path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return None
    for line in lines[after_line:]:
        stamp, rows, text = line.split("\t", 2)
        if text == query:
            return float(stamp), int(rows)
    return None


def line_count(path):
    try:
        with open(path, encoding="utf-8") as f:
            return len(f.read().splitlines())
    except FileNotFoundError:
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ours", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--query", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()

    xvfb, display_name = start_xvfb()
    bus, bus_address = start_bus()
    home = tempfile.mkdtemp(prefix="home-", dir=args.scratch)
    runtime = tempfile.mkdtemp(prefix="run-", dir=args.scratch)
    paint_log = os.path.join(args.scratch, "paints.log")
    stall_log = os.path.join(args.scratch, "stalls.log")
    env = dict(os.environ, DISPLAY=display_name, DBUS_SESSION_BUS_ADDRESS=bus_address, HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_STATE_HOME=os.path.join(home, ".local", "state"), XDG_RUNTIME_DIR=runtime,
               QT_QPA_PLATFORM="xcb", VANTREL_RECORD_PAINT_LOG=paint_log, VANTREL_STALL_LOG=stall_log)
    for key in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY", "AT_SPI_BUS_ADDRESS"):
        env.pop(key, None)
    log = tempfile.TemporaryFile(dir=args.scratch)
    process = subprocess.Popen([args.ours], env=env, stdout=log, stderr=subprocess.STDOUT)
    ours = [[] for _ in args.query]
    found = [[] for _ in args.query]
    rows = [0 for _ in args.query]
    try:
        d = display.Display(display_name)
        deadline = time.monotonic() + LIMIT_S
        window = None
        while window is None:
            if time.monotonic() > deadline or process.poll() is not None:
                log.seek(0)
                raise SystemExit("no window; the program said:\n" + log.read().decode(errors="replace")[-2000:])
            window = window_of(d, process.pid)
            time.sleep(0.05)
        # The first panel and the index of the root come right after the
        # first paint: typing starts once they have had their moment.
        time.sleep(3)
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        d.sync()
        typing_from = time.monotonic()
        for run in range(args.runs + 1):  # the first run warms up, untimed
            press(d, "l", ("Control_L",))
            time.sleep(0.3)
            for i, ch in enumerate(args.query):
                text = args.query[: i + 1]
                before = line_count(paint_log)
                t0 = time.monotonic()
                press(d, ch)
                shown = None
                while shown is None:
                    if time.monotonic() - t0 > LIMIT_S:
                        raise SystemExit("no paint of the matches of %r" % text)
                    time.sleep(0.001)
                    shown = painted(paint_log, text.strip(), before)
                t1 = time.monotonic()
                subprocess.run(["find", args.root, "-maxdepth", "1", "-iname", "*%s*" % text],
                               stdout=subprocess.DEVNULL, check=True)
                t2 = time.monotonic()
                if run:
                    ours[i].append(shown[0] - t0 * 1000.0)
                    found[i].append((t2 - t1) * 1000.0)
                rows[i] = shown[1]
            press(d, "Escape")
            time.sleep(0.2)
        stalls = []
        try:
            with open(stall_log) as f:
                for line in f:
                    end, ms = line.split()
                    if int(end) / 1000.0 > typing_from:
                        stalls.append(int(ms))
        except FileNotFoundError:
            pass

        print("%d record folders, query %r, %d runs, median per key (ms)" %
              (len(os.listdir(args.root)), args.query, args.runs))
        print("%-10s %6s %8s %8s %6s" % ("typed", "rows", "ours", "find", "ratio"))
        for i in range(len(args.query)):
            o, f = statistics.median(ours[i]), statistics.median(found[i])
            print("%-10r %6d %8.2f %8.2f %6.2f" % (args.query[: i + 1], rows[i], o, f, o / max(f, 1e-9)))
        all_ours = [v for key in ours for v in key]
        all_find = [v for key in found for v in key]
        worst = max(statistics.median(o) / max(statistics.median(f), 1e-9) for o, f in zip(ours, found))
        print("longest stall while typing: %d ms" % (max(stalls) if stalls else 0))
        print("worst key ratio ours/find: %.2f" % worst)
        print("ratio ours/find: %.2f" % (statistics.median(all_ours) / max(statistics.median(all_find), 1e-9)))
    finally:
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        for helper in (bus, xvfb):
            helper.terminate()
            helper.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
