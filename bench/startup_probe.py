"""Times the start of two programs from outside, through the X server, for
bench/compare-startup. Both run on one private Xvfb display with a private
session bus and a scratch HOME; neither is changed or told it is watched.

mapped:  from just before the process is started to the MapNotify of its
         top-level window (a child of the root window whose _NET_WM_PID is
         the process).
settled: from the same start to the last paint of that window after which
         it stays quiet for --quiet-ms. Paints are the X Damage extension's
         raw rectangles on the window; rectangles smaller than a text cursor
         (MIN_AREA) do not count, so a blinking caret does not keep a window
         from settling. A paint before the damage object exists cannot be
         seen, but the last paint is what this measures.

With --session FOLDER..., a second start is timed: ours restoring a session
of one panel per folder (the session file written before every start of
ours), beside pcmanfm-qt given the same folders, which opens them as tabs of
one window; settled is then the last of the panels settled.
"""
import argparse
import json
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

from Xlib import X, display, protocol
from Xlib.ext import damage

MIN_AREA = 400        # px; a caret is about 1 x 17
LIMIT_S = 15.0        # a start that maps nothing by then has hung
RETRIES = 2           # hung starts retried per run, and reported


class Hung(Exception):
    pass


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def start_bus():
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return bus, bus.stdout.readline().decode().strip()


class Probe:
    def __init__(self, display_name, quiet_s):
        self.d = display.Display(display_name)
        if not self.d.has_extension("DAMAGE"):
            raise SystemExit("the X server has no DAMAGE extension")
        self.d.damage_query_version()
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.damage_event = self.d.extension_event.DamageNotify
        self.quiet_s = quiet_s
        self.d.sync()

    def _pid_of(self, window):
        try:
            prop = window.get_full_property(self.pid_atom, X.AnyPropertyType)
        except Exception:
            return None
        return prop.value[0] if prop is not None else None

    def run(self, argv, env, log):
        """Starts argv, returns (process, window, mapped_ms, settled_ms) and
        leaves the program running. Its output goes to the file log."""
        while self.d.pending_events():
            self.d.next_event()
        t0 = time.monotonic()
        process = subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT)
        window = None
        mapped = last_paint = None
        while True:
            now = time.monotonic()
            if now - t0 > LIMIT_S:
                break
            if last_paint is not None and now - max(last_paint, mapped) >= self.quiet_s:
                break
            if mapped is not None and last_paint is None and now - mapped >= self.quiet_s:
                break
            if process.poll() is not None:
                log.seek(0)
                raise SystemExit("%s ended with code %s during the run; it said:\n%s" %
                                 (argv[0], process.returncode, log.read().decode(errors="replace")[-2000:]))
            if not self.d.pending_events():
                select.select([self.d.fileno()], [], [], 0.02)
                continue
            event = self.d.next_event()
            stamp = time.monotonic()
            if event.type == X.MapNotify and window is None:
                if self._pid_of(event.window) == process.pid:
                    window = event.window
                    mapped = stamp
                    window.damage_create(damage.DamageReportRawRectangles)
                    self.d.flush()
            elif event.type == self.damage_event and window is not None:
                if event.area.width * event.area.height >= MIN_AREA:
                    last_paint = stamp
        if mapped is None:
            process.kill()
            process.wait()
            log.seek(0)
            raise Hung("%s mapped no window within %.0f s; it said:\n%s" %
                       (argv[0], LIMIT_S, log.read().decode(errors="replace")[-2000:]))
        settled = last_paint if last_paint is not None else mapped
        return process, window, (mapped - t0) * 1000, (settled - t0) * 1000

    def close(self, process, window):
        """WM_DELETE_WINDOW, as a window manager closes a window."""
        protocols = self.d.intern_atom("WM_PROTOCOLS")
        delete = self.d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.d.flush()
        try:
            process.wait(15)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            print("warning: %s did not close on WM_DELETE_WINDOW" % process.args[0], file=sys.stderr)


def rows_shown(env, argv, expected, timeout=60):
    """Starts argv with the accessibility bridge on and returns the largest
    row count of a showing list or table of that process, once it reaches
    expected or the time is up."""
    import pyatspi
    run_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    process = subprocess.Popen(argv, env=run_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desktop = pyatspi.Registry.getDesktop(0)
    roles = {pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE}
    best = 0
    deadline = time.monotonic() + timeout

    def walk(acc):
        nonlocal best
        for child in acc:
            if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
                continue
            if child.getRole() in roles:
                try:
                    best = max(best, child.queryTable().nRows)
                except NotImplementedError:
                    pass
                continue
            walk(child)
    try:
        while time.monotonic() < deadline and best < expected:
            for app in desktop:
                if app is not None and app.get_process_id() == process.pid:
                    try:
                        walk(app)
                    except Exception:
                        pass  # the window changed while it was read
            time.sleep(0.2)
    finally:
        process.kill()
        process.wait()
    return best


def write_session(path, folders):
    """The session our program keeps on closing (docs/platform.md, "The
    session"): one panel per folder, equal widths, the icon view."""
    def encoded(text):
        return urllib.parse.quote(os.fsencode(text), safe="/")
    panels = [{"record": encoded(f), "title": encoded(os.path.basename(f)), "folder": encoded(f),
               "width": 1.0 / len(folders), "view": "icons", "sortColumn": 0, "sortDescending": False,
               "columnWidths": [], "selection": []} for f in folders]
    session = {"version": 1, "window": {"x": 0, "y": 0, "width": 941, "height": 665, "maximized": False},
               "panels": panels, "activePanel": 0}
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(session, f)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--quiet-ms", type=int, default=1000)
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--ours", required=True)
    parser.add_argument("--folder", required=True)
    # Folders of a restored session of ours, beside pcmanfm-qt opening them
    # in as many tabs.
    parser.add_argument("--session", nargs="*", default=[])
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()
    if shutil.which("pcmanfm-qt") is None:
        raise SystemExit("pcmanfm-qt is not installed")

    xvfb, display_name = start_xvfb()
    bus, bus_address = start_bus()
    home = tempfile.mkdtemp(prefix="home-", dir=args.scratch)
    runtime = tempfile.mkdtemp(prefix="run-", dir=args.scratch)
    env = dict(os.environ, DISPLAY=display_name, DBUS_SESSION_BUS_ADDRESS=bus_address, HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_STATE_HOME=os.path.join(home, ".local", "state"), XDG_RUNTIME_DIR=runtime,
               QT_QPA_PLATFORM="xcb")
    for key in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY", "AT_SPI_BUS_ADDRESS"):
        env.pop(key, None)
    os.environ.update(DISPLAY=display_name, XDG_RUNTIME_DIR=runtime)
    session_file = os.path.join(env["XDG_STATE_HOME"], "vantrelfd", "session.json")

    def first_start():
        # Ours keeps its panels on closing: every first start forgets them.
        if os.path.exists(session_file):
            os.remove(session_file)

    def restored():
        # The same session every run, whatever the last close kept.
        write_session(session_file, args.session)

    # (title, what is set up before a start of ours, the programs' command lines)
    scenarios = [("folder of %d files" % args.count, first_start,
                  [("ours", [args.ours]), ("pcmanfm-qt", ["pcmanfm-qt", args.folder])])]
    if args.session:
        scenarios.append(("restored session of %d panels (%d files in one) / pcmanfm-qt with as many tabs" %
                          (len(args.session), args.count), restored,
                          [("ours", [args.ours]), ("pcmanfm-qt", ["pcmanfm-qt"] + args.session)]))
    try:
        probe = Probe(display_name, args.quiet_ms / 1000.0)
        results = {(title, name): {"mapped": [], "settled": []}
                   for title, _, programs in scenarios for name, _ in programs}
        logs = {name: tempfile.TemporaryFile(dir=args.scratch) for name in ("ours", "pcmanfm-qt")}
        hangs = {name: 0 for name in logs}

        def start(name, argv):
            # A fresh session bus for every start: pcmanfm-qt started again
            # on the bus of a closed instance may never map its window.
            nonlocal bus
            bus.terminate()
            bus.wait()
            bus, env["DBUS_SESSION_BUS_ADDRESS"] = start_bus()
            for attempt in range(RETRIES + 1):
                try:
                    return probe.run(argv, env, logs[name])
                except Hung as error:
                    hangs[name] += 1
                    if attempt == RETRIES:
                        raise SystemExit(str(error))

        def each_start():
            for title, setup, programs in scenarios:
                for name, argv in programs:
                    if name == "ours":
                        setup()
                    yield title, name, argv

        # One untimed run each warms the caches both read (fonts, icons,
        # the folder's directory entries).
        for title, name, argv in each_start():
            process, window, _, _ = start(name, argv)
            probe.close(process, window)
        # Alternate them, so a slow moment of the machine hits all.
        for _ in range(args.runs):
            for title, name, argv in each_start():
                process, window, mapped, settled = start(name, argv)
                probe.close(process, window)
                results[(title, name)]["mapped"].append(mapped)
                results[(title, name)]["settled"].append(settled)

        for title, _, programs in scenarios:
            print("%s, %d runs each, median (min-max), quiet %d ms" % (title, args.runs, args.quiet_ms))
            for name, _ in programs:
                for what in ("mapped", "settled"):
                    values = results[(title, name)][what]
                    print("%-11s %-8s %7.0f ms  (%.0f-%.0f)" %
                          (name, what, statistics.median(values), min(values), max(values)))
        for name, count in hangs.items():
            if count:
                print("%-11s %d start(s) mapped nothing within %.0f s and were run again" %
                      (name, count, LIMIT_S))
        # Our list must really hold the files, not just be painted: in the
        # restored session when there is one. The accessibility client binds
        # to the session bus once, at import.
        scenarios[-1][1]()
        bus.terminate()
        bus.wait()
        bus, env["DBUS_SESSION_BUS_ADDRESS"] = start_bus()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        rows = rows_shown(env, [args.ours], args.count)
        print("%-11s list rows announced: %d of %d" % ("ours", rows, args.count))
        for title, _, _ in scenarios:
            for what in ("mapped", "settled"):
                ours = statistics.median(results[(title, "ours")][what])
                peer = statistics.median(results[(title, "pcmanfm-qt")][what])
                print("ratio ours/pcmanfm-qt %s (%s): %.2f" % (what, title.split(" /")[0], ours / max(peer, 1e-9)))
    finally:
        for process in (bus, xvfb):
            process.terminate()
            process.wait()


if __name__ == "__main__":
    main()
