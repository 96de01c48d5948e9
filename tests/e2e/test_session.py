"""Coming back to where one was: the window closed as a window manager
closes it opens again with its panels in order, each with its folder, view,
sort order and selection; a damaged session file or a record removed in
between never keeps the window from starting."""
import os
import shutil
import tempfile
import time
import unittest

import netrig
from workspace import Panels, Workspace, missing_prerequisites, wait_until

TITLES = ["Order 1234", "Store", "Company Marlo"]


def by_size_down(folder):
    """The folder's files by size, largest first, as the Size column sorts
    them; the sample's sizes differ, so no tie decides the order."""
    files = [name for name in os.listdir(folder) if os.path.isfile(os.path.join(folder, name))]
    return sorted(files, key=lambda name: -os.path.getsize(os.path.join(folder, name)))


class _SessionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = missing_prerequisites()
        if missing:
            raise unittest.SkipTest(missing)

    def setUp(self):
        self.ws = Workspace()
        self.addCleanup(self.ws.cleanup)

    def start(self, stderr=None):
        self.ws.start(stderr=stderr)
        self.window = self.ws.window()
        self.panels = Panels(self.ws, self.window)

    def close(self):
        self.assertEqual(self.ws.close(), 0, "exit code after WM_DELETE_WINDOW")

    def open_three_panels(self):
        self.panels.wait_titles(TITLES[:1])
        self.ws.press(self.ws.find("link", "Store", self.window))
        self.panels.wait_titles(TITLES[:2])
        self.ws.press(self.ws.find("link", "Company Marlo", self.window))
        return self.panels.wait_titles(TITLES)

    def toggle(self, button):
        names = [name.lower() for name in self.ws.action_names(button)]
        self.assertTrue(button.queryAction().doAction(names.index("toggle")))

    def names_in_order(self, panel):
        """The first column of the details view, top to bottom."""
        table = self.panels.view(panel).queryTable()
        return [table.getAccessibleAt(row, 0).name.strip() for row in range(table.nRows)]

    def selected_names(self, panel):
        table = self.panels.view(panel).queryTable()
        return [table.getAccessibleAt(row, 0).name.strip() for row in range(table.nRows)
                if table.isRowSelected(row)]


class PanelsComeBack(_SessionTest):
    def test_order_folder_view_sort_and_selection_come_back(self):
        ws = self.ws
        self.start()
        order, store, marlo = self.open_three_panels()
        marlo_by_size = by_size_down(os.path.join(ws.workspace, "Marlo (3241)"))
        # Neither name order: a sort that did not come back would show.
        self.assertNotIn(marlo_by_size, (sorted(marlo_by_size), sorted(marlo_by_size)[::-1]))

        # Three panels leave the view buttons no room on screen: toggled as a reader does.
        self.toggle(self.panels.button(marlo, "Show Details"))
        wait_until(lambda: self.panels.view(marlo).name == "Details", what="the details view")
        size = ws.find("table column header", "Size", self.panels.view(marlo))
        ws.click(size)
        wait_until(lambda: self.names_in_order(marlo) == marlo_by_size[::-1],
                   what="Marlo sorted by size, smallest first (%r)" % self.names_in_order(marlo))
        # Not so soon that the second click makes a double click.
        time.sleep(1)
        ws.click(size)
        wait_until(lambda: self.names_in_order(marlo) == marlo_by_size,
                   what="Marlo sorted by size, largest first (%r)" % self.names_in_order(marlo))
        ws.click(self.panels.item(marlo, "Logo.png"))
        wait_until(lambda: self.selected_names(marlo) == ["Logo.png"], what="Logo.png selected")

        ws.click(self.panels.item(order, "Drawings"), double=True)
        ws.click(self.panels.item(order, "Floor plan.png"))
        ws.find("label", "File: Floor plan.png", self.window)
        self.close()

        self.start()
        order, store, marlo = self.panels.wait_titles(TITLES)
        self.assertEqual(self.panels.view(marlo).name, "Details")
        wait_until(lambda: self.names_in_order(marlo) == marlo_by_size,
                   what="Marlo still by size, largest first (%r)" % self.names_in_order(marlo))
        wait_until(lambda: self.selected_names(marlo) == ["Logo.png"],
                   what="Logo.png selected again (%r)" % self.selected_names(marlo))
        self.assertEqual(self.panels.view(store).name, "Icons")
        # Order shows Drawings, its picture selected, and is the active panel.
        self.panels.item(order, "Elevation north.png")
        self.assertNotIn("Notes.txt", self.panels.items(order))
        ws.find("label", "File: Floor plan.png", self.window)
        self.close()


class DamagedSessionFile(_SessionTest):
    def test_the_first_record_opens_and_one_line_says_why(self):
        state = os.path.join(self.ws.env["XDG_STATE_HOME"], "vantrelfd")
        os.makedirs(state)
        path = os.path.join(state, "session.json")
        with open(path, "wb") as f:
            f.write(b'{"version": 1, "panels": [{"record": "/tmp", "width": 1e400')
        with tempfile.TemporaryFile() as said:
            self.start(stderr=said)
            self.panels.wait_titles(TITLES[:1])
            self.close()
            said.seek(0)
            lines = [line for line in said.read().decode(errors="replace").splitlines() if "session" in line]
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(path, lines[0])


class RecordRemovedBetweenRuns(_SessionTest):
    def test_its_panel_says_it_is_gone_and_the_others_show_their_records(self):
        ws = self.ws
        self.start()
        self.open_three_panels()
        self.close()
        shutil.rmtree(os.path.join(ws.workspace, "Marlo (3241)"))

        self.start()
        order, store, marlo = self.panels.wait_titles(TITLES)
        ws.find("label", '"Marlo (3241)" is gone: it was moved or deleted.', marlo)
        self.panels.wait_items(marlo, [])
        self.panels.item(order, "Notes.txt")
        self.panels.item(store, "Readme.txt")
        # Closed again, the gone record is kept for when it comes back.
        self.close()
        self.start()
        self.panels.wait_titles(TITLES)
        self.close()


class DeadServerAtTheStart(_SessionTest):
    """The last session showed a folder of a record on a network share whose
    server does not answer now: the window starts without waiting for it
    (no stall of a second: a wait on the server), the record's panel says it
    is loading while the local record beside it is listed, and once the
    server answers the folder comes back with its selection."""

    def put_store_on_share(self, workspace_root):
        store = os.path.join(workspace_root, "Store")
        os.makedirs(os.path.join(store, "Shelves"))
        shutil.copy(os.path.join(store, "Shelf layout.png"), os.path.join(store, "Shelves", "Aisle 1.png"))
        self.share = netrig.serve(store)

    def setUp(self):
        missing = netrig.missing_prerequisites()
        if missing:
            raise unittest.SkipTest(missing)
        self.share = None
        try:
            self.ws = Workspace(prepare=self.put_store_on_share)
            self.addCleanup(self.ws.cleanup)
        finally:
            if self.share is not None:
                self.addCleanup(self.share.stop)

    def test_the_window_starts_and_the_share_fills_in_later(self):
        ws = self.ws
        self.start()
        self.panels.wait_titles(TITLES[:1])
        ws.press(ws.find("link", "Store", self.window))
        order, store = self.panels.wait_titles(TITLES[:2])
        ws.click(self.panels.item(store, "Shelves"), double=True)
        ws.click(self.panels.item(store, "Aisle 1.png", timeout=10))
        ws.find("label", "File: Aisle 1.png", self.window)
        self.close()

        self.share.stop_server()
        since = time.monotonic()
        self.start()
        order, store = self.panels.wait_titles(TITLES[:2])
        ws.find("label", lambda n: n.startswith("Loading") and "Shelves" in n, store, timeout=10)
        self.panels.item(order, "Notes.txt")
        time.sleep(2)
        stalls = ws.stalls_since(since)
        self.assertLess(stalls[0] if stalls else 0, 1000, "stalls: %r" % stalls[:5])

        self.share.continue_server()
        self.panels.item(store, "Aisle 1.png", timeout=20)
        ws.find("label", "File: Aisle 1.png", self.window)
        self.close()


if __name__ == "__main__":
    unittest.main()
