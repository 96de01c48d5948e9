"""Drives the built workspace program as a user would, and reads its window
the way a screen reader does: through the accessibility tree (AT-SPI).

One private desktop per test process: an Xvfb display, a session D-Bus bus
and the accessibility bus it activates. Each Workspace is one run of a copy
of the program beside a copy of the sample workspace, with its own HOME and
XDG folders, so a test may change files freely. Mouse and keyboard input go
through the X server's XTest extension, like real input; closing goes
through the window manager's WM_DELETE_WINDOW message.

Everything here waits by polling with a deadline, never by fixed sleeps: a
failed wait raises AssertionError with what was expected and what was seen.
"""

import atexit
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

# CTest's code for "skipped" (SKIP_RETURN_CODE).
SKIP_CODE = 77

DEFAULT_TIMEOUT = 15.0  # generous: ./test runs other suites beside these
POLL_INTERVAL = 0.03


def missing_prerequisites():
    """What this machine lacks to run the scenarios, or None."""
    for tool in ("Xvfb", "dbus-daemon"):
        if shutil.which(tool) is None:
            return tool + " is not installed (scripts/ensure-packages.sh installs it)"
    try:
        import pyatspi  # noqa: F401
        import Xlib.ext.xtest  # noqa: F401
    except ImportError as error:
        return "%s (python3-pyatspi and python3-xlib, for Debian's python3)" % error
    # A missing program is no reason to skip: the copy fails loudly.
    return None


def bin_dir():
    """The build's bin folder: the program and its sample workspace."""
    default = os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin")
    return os.path.abspath(os.environ.get("VANTREL_BIN_DIR", default))


def xclip(*arguments, data=None):
    """Runs xclip on the clipboard selection of the test display: with data
    it offers that data (and stays behind serving it, as a program that
    copied does), else it reads; the CompletedProcess."""
    command = ["xclip", "-selection", "clipboard"] + list(arguments)
    if data is not None:
        # The xclip left serving the selection must hold no pipe of ours open.
        return subprocess.run(command, input=data, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=15)
    return subprocess.run(command, capture_output=True, timeout=15)


def clipboard_uris():
    """The URIs of the clipboard's text/uri-list, as another program reads
    them; none when it offers no such list."""
    result = xclip("-o", "-t", "text/uri-list")
    if result.returncode != 0:
        return []
    return [line.strip() for line in result.stdout.decode(errors="replace").splitlines()
            if line.strip() and not line.startswith("#")]


def wait_until(probe, timeout=DEFAULT_TIMEOUT, what="the condition"):
    """Polls probe() until it returns something true and returns that.
    Accessibility calls may fail while the window changes under them; such
    a failure counts as "not yet"."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except Exception as error:  # a widget went away between two calls
            last_error = error
        if time.monotonic() > deadline:
            detail = " (last error: %r)" % last_error if last_error else ""
            raise AssertionError("timed out after %.1f s waiting for %s%s" % (timeout, what, detail))
        time.sleep(POLL_INTERVAL)


class Desktop:
    """Xvfb, a session bus and the accessibility bus for this process.
    pyatspi connects once per process, so the environment is set before it
    is first imported and stays for the process's life."""

    _instance = None

    @classmethod
    def get(cls):
        if cls._instance is None:
            cls._instance = Desktop()
            atexit.register(cls._instance.stop)
        return cls._instance

    def __init__(self):
        self.processes = []
        self.runtime_dir = tempfile.mkdtemp(prefix="vantrel-e2e-run-")
        os.environ["XDG_RUNTIME_DIR"] = self.runtime_dir
        # Xvfb picks a free display itself and writes its number to the pipe.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise RuntimeError("Xvfb did not report a display")
        self.display = ":" + number.decode().strip()
        os.environ["DISPLAY"] = self.display

        # A private session bus: the accessibility bus is activated on it
        # (org.a11y.Bus), so nothing reaches a user's real session.
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.processes.append(bus)
        self.bus_address = bus.stdout.readline().decode().strip()
        if not self.bus_address:
            raise RuntimeError("dbus-daemon reported no address")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)

        import pyatspi
        self.pyatspi = pyatspi
        # Asking for the desktop activates the accessibility bus and its
        # registry before any program looks for them.
        self.desktop = pyatspi.Registry.getDesktop(0)
        self._x = None

    def x(self):
        """This process's X connection for input and window messages."""
        if self._x is None:
            from Xlib import display
            self._x = display.Display(self.display)
        return self._x

    def stop(self):
        if self._x is not None:
            self._x.close()
            self._x = None
        # The bus launcher and the registry end when the session bus ends.
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


FAKE_XDG_OPEN = """#!/bin/sh
# Records what the program asked to open instead of starting a program.
printf '%s\\n' "$@" >> "{log}"
"""


class Workspace:
    """One run of a private copy of the program.

    sample: copy the build's sample workspace beside the program; without
    it neither the program folder nor the desktop holds "VantrelFD".
    prepare: called with the copied workspace root before the start, to
    add or change files."""

    def __init__(self, sample=True, prepare=None, prefix=()):
        self.desktop = Desktop.get()
        # A command the program runs under (setpriv, ...).
        self.prefix = list(prefix)
        self.pyatspi = self.desktop.pyatspi
        self.root = tempfile.mkdtemp(prefix="vantrel-e2e-")
        self.bin = os.path.join(self.root, "bin")
        os.makedirs(self.bin)
        self.program = os.path.join(self.bin, "vantrelfd")
        shutil.copy2(os.path.join(bin_dir(), "vantrelfd"), self.program)
        self.workspace = os.path.join(self.bin, "VantrelFD")
        if sample:
            shutil.copytree(os.path.join(bin_dir(), "VantrelFD"), self.workspace, symlinks=True)
        if prepare is not None:
            prepare(self.workspace)

        self.home = os.path.join(self.root, "home")
        self.data_home = os.path.join(self.home, ".local", "share")
        for folder in ("Desktop", "Documents", ".config", ".cache", ".local/share"):
            os.makedirs(os.path.join(self.home, folder), exist_ok=True)
        self.trash_files = os.path.join(self.data_home, "Trash", "files")

        fake_bin = os.path.join(self.root, "fake-bin")
        os.makedirs(fake_bin)
        self.opened_log = os.path.join(self.root, "xdg-open.log")
        fake = os.path.join(fake_bin, "xdg-open")
        with open(fake, "w") as f:
            f.write(FAKE_XDG_OPEN.format(log=self.opened_log))
        os.chmod(fake, 0o755)

        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": self.data_home,
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local", "state"),
            "PATH": fake_bin + os.pathsep + os.environ.get("PATH", ""),
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
        })
        # The program logs every freeze of its event loop here.
        self.stall_log = os.path.join(self.root, "stalls.log")
        self.env["VANTREL_STALL_LOG"] = self.stall_log
        self.process = None
        self.app = None

    # ---- life cycle

    def start(self, *arguments, stderr=None):
        """Starts the program with these command-line arguments; stderr: a
        file for what it says there (else the test's own stderr)."""
        self.process = subprocess.Popen(self.prefix + [self.program] + list(arguments), env=self.env,
                                        cwd=self.root, stdout=subprocess.DEVNULL, stderr=stderr)
        self.app = wait_until(self._find_application, 20, "the program in the accessibility registry")
        # Every question goes to the program: a cached name could hide a
        # label that did not change.
        from gi.repository import Atspi
        Atspi.Accessible.set_cache_mask(self.app, Atspi.Cache.NONE)
        return self

    def _find_application(self):
        if self.process.poll() is not None:
            raise AssertionError("the program ended with code %s before it registered" % self.process.returncode)
        for app in self.desktop.desktop:
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def stalls_since(self, moment):
        """The event-loop stalls (ms) that ended after `moment` (a
        time.monotonic() reading), longest first."""
        try:
            with open(self.stall_log) as f:
                lines = [line.split() for line in f if line.strip()]
        except FileNotFoundError:
            return []
        return sorted((int(ms) for end, ms in lines if int(end) / 1000.0 > moment), reverse=True)

    def window(self, timeout=DEFAULT_TIMEOUT):
        """The workspace window, once it is showing."""
        return self.find(name="Form3", within=self.app, timeout=timeout, showing=True, depth=1)

    def close(self, timeout=15):
        """Closes the window as a window manager does and returns the exit code."""
        self.send_delete_window(self.x_window("Form3"))
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end within %s s of WM_DELETE_WINDOW" % timeout)

    def cleanup(self):
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    # ---- finding things in the accessibility tree

    def role(self, name):
        return getattr(self.pyatspi, "ROLE_" + name.upper().replace(" ", "_"))

    def matches(self, acc, roles, name, showing):
        if roles is not None and acc.getRole() not in roles:
            return False
        if name is not None:
            actual = acc.name
            if callable(name) and not name(actual):
                return False
            if not callable(name) and actual != name:
                return False
        if showing and not acc.getState().contains(self.pyatspi.STATE_SHOWING):
            return False
        return True

    def _roles(self, role):
        if role is None:
            return None
        names = [role] if isinstance(role, str) else role
        return {self.role(r) for r in names}

    def find_all_now(self, role=None, name=None, within=None, showing=False, depth=64):
        """Every match below within (the application by default), in tree
        order, without waiting. Lists and tables are matched but not entered."""
        roles = self._roles(role)
        found = []
        # Items are read through Panels: walking every list's and table's
        # cells on each poll would cost a bus round trip per cell.
        leaves = self._roles(["list", "table", "tree", "tree table"])

        def walk(acc, level):
            for child in acc:
                if child is None:
                    continue
                if self.matches(child, roles, name, showing):
                    found.append(child)
                if level < depth and child.getRole() not in leaves and (
                        not showing or child.getState().contains(self.pyatspi.STATE_SHOWING)):
                    walk(child, level + 1)

        walk(within if within is not None else self.app, 1)
        return found

    def find(self, role=None, name=None, within=None, timeout=DEFAULT_TIMEOUT, showing=False, depth=64):
        """The first match, waiting for it to appear."""
        what = "%s named %r" % (role or "anything", name)
        return wait_until(lambda: next(iter(self.find_all_now(role, name, within, showing, depth)), None),
                          timeout, what)

    # ---- reading

    def window_of(self, acc):
        """The dialog or alert that holds `acc` (a question's label, say)."""
        box = acc.parent
        while box is not None and box.getRoleName() not in ("dialog", "alert"):
            box = box.parent
        if box is None:
            raise AssertionError("%r is in no dialog" % acc.name)
        return box

    def is_sensitive(self, acc):
        return acc.getState().contains(self.pyatspi.STATE_SENSITIVE)

    def is_pressed(self, acc):
        state = acc.getState()
        return state.contains(self.pyatspi.STATE_PRESSED) or state.contains(self.pyatspi.STATE_CHECKED)

    def is_showing(self, acc):
        return acc.getState().contains(self.pyatspi.STATE_SHOWING)

    def action_names(self, acc):
        try:
            action = acc.queryAction()
        except NotImplementedError:
            return []
        return [action.getName(i) for i in range(action.nActions)]

    def extents(self, acc):
        """(x, y, width, height) on the screen."""
        box = acc.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def wait_name(self, acc, expected, timeout=DEFAULT_TIMEOUT):
        try:
            return wait_until(lambda: acc.name == expected, timeout, "the name %r" % expected)
        except AssertionError as error:
            raise AssertionError("%s; it reads %r" % (error, acc.name))

    # ---- popup menus

    MENU_ENTRY_ROLES = ("menu item", "check menu item", "radio menu item", "menu")

    def popup_menu(self, timeout=DEFAULT_TIMEOUT):
        """The open popup menu, found from the application as a screen reader
        walks to it."""
        return self.find(["popup menu", "menu"], None, self.app, timeout, showing=True, depth=1)

    def menu_entries(self, menu):
        """The names of the menu's entries, in order, separators left out."""
        roles = self._roles(self.MENU_ENTRY_ROLES)
        return [c.name for c in menu if c is not None and c.getRole() in roles]

    def choose_menu_entry(self, name, timeout=DEFAULT_TIMEOUT):
        """Presses the entry of that name in the open popup menu through its
        action, as a screen reader does, and waits for the menu to close."""
        menu = self.popup_menu(timeout)
        entry = self.find(list(self.MENU_ENTRY_ROLES), name, menu, timeout, depth=1)
        self.press(entry)
        wait_until(lambda: not self.find_all_now(["popup menu", "menu"], within=self.app, showing=True, depth=1),
                   timeout, "the menu to close after %r" % name)

    # ---- acting

    CLICK_ACTIONS = ("press", "click", "activate", "jump")

    def press(self, acc):
        """Does the object's click action, as a screen reader does."""
        names = self.action_names(acc)
        for i, action in enumerate(names):
            if action.lower() in self.CLICK_ACTIONS:
                if not acc.queryAction().doAction(i):
                    raise AssertionError("the %r action of %r failed" % (action, acc.name))
                return
        raise AssertionError("%r has no click action, only %r" % (acc.name, names))

    def _center(self, acc):
        x, y, w, h = self.extents(acc)
        if w <= 0 or h <= 0:
            raise AssertionError("%r has no area on the screen" % acc.name)
        return x + w // 2, y + h // 2

    def click(self, acc, double=False, modifiers=()):
        """A left click (or double click) in the middle of the object, through
        XTest, holding the given modifier key names ("Control_L", ...)."""
        self.click_at(*self._center(acc), double=double, modifiers=modifiers)

    def click_at(self, x, y, double=False, modifiers=(), button=1):
        from Xlib import X
        from Xlib.ext import xtest
        d = self.desktop.x()
        codes = [d.keysym_to_keycode(self._keysym(m)) for m in modifiers]
        xtest.fake_input(d, X.MotionNotify, x=x, y=y)
        for code in codes:
            xtest.fake_input(d, X.KeyPress, code)
        for _ in range(2 if double else 1):
            xtest.fake_input(d, X.ButtonPress, button)
            xtest.fake_input(d, X.ButtonRelease, button)
        for code in reversed(codes):
            xtest.fake_input(d, X.KeyRelease, code)
        d.sync()

    def _keysym(self, name):
        from Xlib import XK
        keysym = XK.string_to_keysym(name)
        if keysym == 0:
            raise ValueError("no key named %r" % name)
        return keysym

    def key(self, name, modifiers=()):
        """Presses and releases one key by its X name ("Return", "Delete")."""
        from Xlib import X
        from Xlib.ext import xtest
        d = self.desktop.x()
        held = [d.keysym_to_keycode(self._keysym(m)) for m in modifiers]
        code = d.keysym_to_keycode(self._keysym(name))
        for c in held:
            xtest.fake_input(d, X.KeyPress, c)
        xtest.fake_input(d, X.KeyPress, code)
        xtest.fake_input(d, X.KeyRelease, code)
        for c in reversed(held):
            xtest.fake_input(d, X.KeyRelease, c)
        d.sync()

    def type_text(self, text):
        """Types printable ASCII text key by key."""
        for ch in text:
            shifted = ch.isupper() or ch in _SHIFTED
            self.key(_KEY_NAMES.get(ch, ch), ("Shift_L",) if shifted else ())

    # ---- the window manager's part

    def x_window(self, title, timeout=DEFAULT_TIMEOUT):
        """The mapped top-level X window of this program with that title."""
        from Xlib import X
        d = self.desktop.x()
        pid_atom = d.intern_atom("_NET_WM_PID")

        def probe():
            for w in d.screen().root.query_tree().children:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                pid = w.get_full_property(pid_atom, X.AnyPropertyType)
                if pid is None or pid.value[0] != self.process.pid:
                    continue
                if w.get_wm_name() == title:
                    return w
            return None
        return wait_until(probe, timeout, "a mapped window %r of the program" % title)

    def send_delete_window(self, window):
        from Xlib import X, protocol
        d = self.desktop.x()
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        d.sync()

    def focus_window(self, title="Form3"):
        """Gives the window the keyboard focus, as a window manager does when
        the user clicks into it."""
        from Xlib import X
        d = self.desktop.x()
        self.x_window(title).set_input_focus(X.RevertToParent, X.CurrentTime)
        d.sync()

    # ---- what the program did outside

    def opened(self):
        """The paths the program handed to xdg-open, in order."""
        try:
            with open(self.opened_log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []


_SHIFTED = set('~!@#$%^&*()_+{}|:"<>?')
_KEY_NAMES = {" ": "space", ".": "period", "-": "minus", "_": "underscore", "(": "parenleft",
              ")": "parenright", "/": "slash", ",": "comma", '"': "quotedbl", "~": "asciitilde",
              "*": "asterisk"}


class ProgramTest(unittest.TestCase):
    """Base of the scenario tests: one program run per test, on its own
    copy of the sample workspace, ended and removed afterwards."""

    sample = True
    # A command the program runs under, e.g. one that takes root's
    # exemption from file permissions away.
    prefix = ()

    @classmethod
    def setUpClass(cls):
        missing = missing_prerequisites()
        if missing:
            raise unittest.SkipTest(missing)

    def prepare(self, workspace_root):
        """Override to change the copied workspace before the start."""

    def setUp(self):
        self.ws = Workspace(sample=self.sample, prepare=self.prepare, prefix=self.prefix)
        self.addCleanup(self.ws.cleanup)
        self.ws.start()
        self.window = self.ws.window()

    def assertClosesCleanly(self):
        self.assertEqual(self.ws.close(), 0, "exit code after WM_DELETE_WINDOW")


class Panels:
    """Reads and works the document panels of a running workspace window
    through what a screen reader sees of them."""

    VIEW_NAMES = ("Icons", "List", "Details")
    CLOSE_DEPTH = 4

    def __init__(self, ws, window):
        self.ws = ws
        self.window = window

    def all(self):
        """The open panels, left to right."""
        panels = []
        # window > host > panel > header > Close: no need to walk the frames.
        for close in self.ws.find_all_now("push button", "Close", self.window, depth=self.CLOSE_DEPTH):
            title = close.description
            panel = close
            # The outermost ancestor that bears the title is the panel.
            while panel.parent is not None and panel.parent.name == title:
                panel = panel.parent
            panels.append(panel)
        return sorted(panels, key=lambda p: self.ws.extents(p)[0])

    def titles(self):
        return [p.name for p in self.all()]

    def wait_titles(self, titles, timeout=DEFAULT_TIMEOUT):
        seen = []

        def probe():
            seen[:] = self.titles()
            return seen == list(titles)
        try:
            wait_until(probe, timeout, "the panels %r" % (titles,))
        except AssertionError as error:
            raise AssertionError("%s; open: %r" % (error, seen))
        return self.all()

    def widths(self):
        return [self.ws.extents(p)[2] for p in self.all()]

    def button(self, panel, hint):
        return self.ws.find(["push button", "toggle button", "check box"], hint, panel)

    def view(self, panel):
        """The list as shown: the one showing view among Icons, List, Details."""
        return self.ws.find(["list", "table", "tree table", "tree"], lambda n: n in self.VIEW_NAMES,
                            panel, showing=True)

    def items(self, panel):
        """The names of the shown list's items (the first column in details),
        without the spaces around the parent entry's " .. "."""
        view = self.view(panel)
        cells = ("list item", "table cell")
        roles = {self.ws.role(r) for r in cells}
        return [c.name.strip() for c in view if c is not None and c.getRole() in roles and c.name]

    def item(self, panel, name, timeout=DEFAULT_TIMEOUT):
        """The item of that name in the shown list, once it is there."""
        def probe():
            view = self.view(panel)
            for child in view:
                if child is not None and child.name.strip() == name and child.getRole() in (
                        self.ws.role("list item"), self.ws.role("table cell")):
                    return child
            return None
        return wait_until(probe, timeout, "the item %r in the list" % name)

    def wait_items(self, panel, expected, timeout=DEFAULT_TIMEOUT):
        """Waits until the list shows exactly these names, in any order."""
        seen = []

        def probe():
            seen[:] = self.items(panel)
            return sorted(seen) == sorted(expected)
        try:
            wait_until(probe, timeout, "the items %r" % (sorted(expected),))
        except AssertionError as error:
            raise AssertionError("%s; shown: %r" % (error, seen))

    def path_bar(self, panel):
        """The path bar as (role name, text) pairs, texts without the
        surrounding spaces a reader does not speak."""
        lead = self.ws.find("label", lambda n: n.strip() == "Documents in", panel)
        return [(c.getRoleName(), c.name.strip()) for c in lead.parent if c is not None]

    def wait_path_bar(self, panel, expected, timeout=DEFAULT_TIMEOUT):
        seen = []

        def probe():
            seen[:] = self.path_bar(panel)
            return seen == list(expected)
        try:
            wait_until(probe, timeout, "the path bar %r" % (expected,))
        except AssertionError as error:
            raise AssertionError("%s; it reads %r" % (error, seen))
