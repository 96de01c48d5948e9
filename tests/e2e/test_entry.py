"""How other programs and the command line reach the workspace: the
desktop's "Show in folder" (org.freedesktop.FileManager1) called with
gdbus as a browser or mail program calls it, a second start that hands its
places to the running window, and the options that answer without one."""
import os
import subprocess
import unittest
import urllib.parse

from workspace import Panels, ProgramTest, Workspace, bin_dir, wait_until

FILE_MANAGER = ("--dest", "org.freedesktop.FileManager1", "--object-path", "/org/freedesktop/FileManager1")


def file_uri(path):
    return "file://" + urllib.parse.quote(path)


class _EntryTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.panels = Panels(self.ws, self.window)
        self.panels.wait_titles(["Order 1234"])

    def file_manager(self, method, *paths_or_uris):
        """Calls the file-manager interface on the test's session bus; the
        call must be answered at once, whatever the window then does."""
        uris = [p if "://" in p else file_uri(p) for p in paths_or_uris]
        array = "[" + ", ".join("'%s'" % u.replace("'", "\\'") for u in uris) + "]"
        result = subprocess.run(["gdbus", "call", "--session", *FILE_MANAGER,
                                 "--method", "org.freedesktop.FileManager1." + method, array, ""],
                                env=self.ws.env, capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)

    def selected(self, panel):
        """The names of the selected items of the panel's list."""
        view = self.panels.view(panel)
        state = self.ws.pyatspi.STATE_SELECTED
        return [c.name.strip() for c in view if c is not None and c.name and c.getState().contains(state)]

    def wait_selected(self, panel, names):
        seen = []

        def probe():
            seen[:] = self.selected(panel)
            return seen == list(names)
        try:
            wait_until(probe, what="the selection %r" % (names,))
        except AssertionError as error:
            raise AssertionError("%s; selected: %r" % (error, seen))

    def message(self):
        """The texts of the message box the window shows."""
        box = self.ws.find(["alert", "dialog"], None, self.ws.app, showing=True, depth=1)
        return " ".join(acc.name for acc in self.ws.find_all_now(["label", "static"], None, box))

    def second_start(self, *arguments, cwd=None):
        """Runs the program once more in the same session; its exit code."""
        result = subprocess.run([self.ws.program, *arguments], env=self.ws.env, cwd=cwd or self.ws.root,
                                capture_output=True, text=True, timeout=60)
        return result


class ShowInFolder(_EntryTest):
    def test_show_items_opens_the_record_and_selects_the_file_in_its_folder(self):
        store = os.path.join(self.ws.workspace, "Store")
        plan = os.path.join(self.ws.workspace, "Order 1234", "Drawings", "Floor plan.png")
        self.file_manager("ShowItems", os.path.join(store, "Inventory.csv"))
        order, store_panel = self.panels.wait_titles(["Order 1234", "Store"])
        self.wait_selected(store_panel, ["Inventory.csv"])

        # A record open already is reused: its panel goes into the folder.
        self.file_manager("ShowItems", plan)
        self.panels.wait_path_bar(order, [("label", "Documents in"), ("link", "Order 1234"), ("label", "/"),
                                          ("label", "Drawings")])
        self.wait_selected(order, ["Floor plan.png"])
        self.assertEqual(self.panels.titles(), ["Order 1234", "Store"])
        self.ws.wait_name(self.ws.find("label", lambda n: n.startswith("File: "), self.window),
                          "File: Floor plan.png")

    def test_show_folders_enters_the_folder_and_a_folder_elsewhere_gets_its_own_panel(self):
        drawings = os.path.join(self.ws.workspace, "Order 1234", "Drawings")
        elsewhere = os.path.join(self.ws.root, "Scans of May")
        os.makedirs(elsewhere)
        with open(os.path.join(elsewhere, "page 1.txt"), "w") as f:
            f.write("scan")
        self.file_manager("ShowFolders", drawings, elsewhere)
        order, scans = self.panels.wait_titles(["Order 1234", "Scans of May"])
        self.panels.wait_path_bar(order, [("label", "Documents in"), ("link", "Order 1234"), ("label", "/"),
                                          ("label", "Drawings")])
        self.panels.wait_items(scans, ["page 1.txt"])

    def test_what_cannot_be_shown_is_said_and_the_window_goes_on_working(self):
        missing = os.path.join(self.ws.workspace, "Order 1234", "Gone.txt")
        # Answered at once, though nothing can be shown.
        self.file_manager("ShowItems", missing, "https://example.org/report.pdf")
        text = wait_until(self.message, what="a message about what cannot be shown")
        self.assertIn(missing, text)
        self.assertIn("https://example.org/report.pdf", text)
        # The box does not hold the window: a record opens while it is up.
        self.ws.press(self.ws.find("link", "Store", self.window))
        self.panels.wait_titles(["Order 1234", "Store"])
        self.assertTrue(self.message(), "the message is still there to be read")
        self.assertClosesCleanly()

    def test_show_item_properties_opens_the_properties_window(self):
        notes = os.path.join(self.ws.workspace, "Order 1234", "Notes.txt")
        self.file_manager("ShowItemProperties", notes)
        self.ws.find(["dialog", "frame"], "Notes.txt Properties", self.ws.app, showing=True, depth=1)


class SecondStart(_EntryTest):
    def test_a_second_start_opens_its_places_in_the_running_window_and_ends(self):
        result = self.second_start("Store")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.panels.wait_titles(["Order 1234", "Store"])

        # A relative path is the second start's own: made absolute there.
        estimate = os.path.join(self.ws.workspace, "Estimate 1843")
        result = self.second_start("Sketch.png", cwd=estimate)
        self.assertEqual(result.returncode, 0, result.stderr)
        panel = self.panels.wait_titles(["Order 1234", "Store", "Converted Estimate 1843"])[2]
        self.wait_selected(panel, ["Sketch.png"])

        # An unknown name is said by the starting process; the rest opens.
        result = self.second_start("No such record", "marlo (3241)")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("No such record", result.stderr)
        self.panels.wait_titles(["Order 1234", "Store", "Converted Estimate 1843", "Company Marlo"])
        self.assertClosesCleanly()


class TwoStartsAtOnce(ProgramTest):
    """Two starts in the same moment, as a double click and a desktop
    action may make them: one window, with the places of both."""

    def setUp(self):
        self.ws = Workspace(sample=self.sample, prepare=self.prepare, prefix=self.prefix)
        self.addCleanup(self.ws.cleanup)

    def test_one_takes_the_workspace_and_the_other_hands_its_place_to_it(self):
        ws = self.ws
        starts = [subprocess.Popen([ws.program, name], env=ws.env, cwd=ws.root, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True)
                  for name in ("Store", "Estimate 1843")]
        for process in starts:
            self.addCleanup(lambda p=process: p.poll() is None and (p.kill(), p.wait()))
        ended = wait_until(lambda: [p for p in starts if p.poll() is not None], 60, "one start to end")
        self.assertEqual(len(ended), 1, "both ended")
        self.assertEqual(ended[0].returncode, 0, ended[0].stderr.read())
        (ws.process,) = [p for p in starts if p not in ended]
        ws.app = wait_until(ws._find_application, 20, "the window that stayed")
        panels = Panels(ws, ws.window())
        wait_until(lambda: sorted(panels.titles()) == ["Converted Estimate 1843", "Store"],
                   what="both places in the one window")


class WithoutASessionBus(ProgramTest):
    """No bus to share the workspace on: the program starts on its own.
    Its window is found through the X server, as no accessibility bus
    can be reached either."""

    def setUp(self):
        self.ws = Workspace(sample=self.sample, prepare=self.prepare, prefix=self.prefix)
        self.addCleanup(self.ws.cleanup)

    def test_the_window_opens_and_closes_as_usual(self):
        ws = self.ws
        env = dict(ws.env, DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(ws.root, "no-bus"))
        ws.process = subprocess.Popen([ws.program, "Store"], env=env, cwd=ws.root, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, text=True)
        ws.x_window("Form3", timeout=30)
        self.assertEqual(ws.close(), 0)
        self.assertIn("No session bus answered", ws.process.stderr.read())


class StartWithPlaces(ProgramTest):
    def setUp(self):
        # Started with its places, in place of the first record.
        self.ws = self.start_with("Store", "Unknown*")
        self.window = self.ws.window()
        self.panels = Panels(self.ws, self.window)

    def start_with(self, *arguments):
        ws = Workspace(sample=self.sample, prepare=self.prepare, prefix=self.prefix)
        self.addCleanup(ws.cleanup)
        return ws.start(*arguments)

    def test_the_named_record_opens_and_an_unknown_name_is_said(self):
        self.panels.wait_titles(["Store"])
        box = self.ws.find(["alert", "dialog"], None, self.ws.app, showing=True, depth=1)
        texts = " ".join(acc.name for acc in self.ws.find_all_now(["label", "static"], None, box))
        self.assertIn('"Unknown*"', texts)
        self.assertEqual(self.panels.titles(), ["Store"], "no session or first record besides")


class Options(unittest.TestCase):
    """Answered before any window: no display, no bus needed."""

    def run_program(self, *arguments):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        return subprocess.run([os.path.join(bin_dir(), "vantrelfd"), *arguments], env=env,
                              capture_output=True, text=True, timeout=30)

    def test_help_and_version_print_and_end_with_0(self):
        for option, expected in (("--help", "Usage: vantrelfd [--open-record] [RECORD-OR-PATH ...]"),
                                 ("--version", "vantrelfd ")):
            with self.subTest(option=option):
                result = self.run_program(option)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith(expected), result.stdout)

    def test_an_unknown_option_is_refused(self):
        result = self.run_program("--no-such-option")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("no-such-option", result.stderr)


if __name__ == "__main__":
    unittest.main()
