"""A record folder on a network share (sshfs to an sshd on 127.0.0.1):
the panel lists it, and a file another machine writes there appears."""
import os
import shutil
import time
import unittest

import netrig
from workspace import Panels, ProgramTest, wait_until


class _ShareTest(ProgramTest):
    """The program on the sample workspace whose Store record lives on the
    share."""

    def prepare(self, workspace_root):
        # The Store record lives on the server; its folder is the mount point.
        self.share = netrig.serve(os.path.join(workspace_root, "Store"))

    def setUp(self):
        self.share = None
        try:
            super().setUp()
        finally:
            if self.share is not None:
                self.addCleanup(self.share.stop)



class RecordOnShare(_ShareTest):
    def test_a_file_written_on_the_server_appears(self):
        ws = self.ws
        panels = Panels(ws, self.window)
        ws.press(ws.find("link", "Store", self.window))
        panel = panels.wait_titles(["Order 1234", "Store"])[-1]
        panels.item(panel, "Readme.txt")

        # Another machine writes into the record folder.
        started = time.monotonic()
        with open(os.path.join(self.share.server, "From elsewhere.txt"), "w") as f:
            f.write("written on the server")
        panels.item(panel, "From elsewhere.txt", timeout=10)
        elapsed = time.monotonic() - started
        print("file written on the server listed after %.2f s" % elapsed)
        # Read again every 2 s; the list merges changes within 300 ms.
        self.assertLess(elapsed, 3.5)
        self.assertClosesCleanly()

    def test_unmounting_the_shown_share_leaves_the_panel_alive(self):
        ws = self.ws
        panels = Panels(ws, self.window)
        ws.press(ws.find("link", "Store", self.window))
        order, store = panels.wait_titles(["Order 1234", "Store"])
        panels.item(store, "Readme.txt")
        self.share.unmount()
        # The mount point is an empty local folder again: the panel does not
        # pass it off as the record, it says the folder is gone.
        ws.find("label", lambda n: n.startswith('"Store" is gone') and "unmounted" in n, store, timeout=10)
        panels.wait_items(store, [], timeout=10)
        # The window still works: another record opens beside it.
        ws.press(ws.find("link", "Company Marlo", self.window))
        marlo = panels.wait_titles(["Order 1234", "Store", "Company Marlo"])[-1]
        panels.item(marlo, "Contacts.csv")
        # Mounted again, the record shows its files.
        problem = self.share.mount()
        self.assertIsNone(problem)
        panels.item(store, "Readme.txt", timeout=15)
        self.assertClosesCleanly()


class DeadServerKeepsTheWindowResponsive(_ShareTest):
    """With the share's server stopped, opening the record, entering a
    sub-folder and asking for thumbnails never freeze the window: it says it
    is loading, another panel on a local record still navigates, and the
    event loop never freezes (a stall of a second: a wait on the server;
    the 100 ms aim is bench/compare-network's figure, not a test's, since a
    busy machine alone can stall a loop that long); once the server answers
    again the list fills."""

    def prepare(self, workspace_root):
        store = os.path.join(workspace_root, "Store")
        os.makedirs(os.path.join(store, "Shelves"))
        shutil.copy(os.path.join(store, "Shelf layout.png"), os.path.join(store, "Shelves", "Aisle 1.png"))
        super().prepare(workspace_root)

    def longest_stall(self, since):
        stalls = self.ws.stalls_since(since)
        return stalls[0] if stalls else 0

    def test_stopped_server_never_freezes_the_window(self):
        ws = self.ws
        panels = Panels(ws, self.window)
        # Let the first paints settle before measuring.
        time.sleep(1)
        self.share.stop_server()
        since = time.monotonic()
        ws.press(ws.find("link", "Store", self.window))
        order, store = panels.wait_titles(["Order 1234", "Store"])
        ws.find("label", lambda n: n.startswith("Loading") and "Store" in n, store, timeout=10)
        time.sleep(1)
        self.share.continue_server()
        shelves = panels.item(store, "Shelves", timeout=20)
        layout = panels.item(store, "Shelf layout.png")

        self.share.stop_server()
        # Selecting a picture asks the side column for its size and preview.
        ws.click(layout)
        ws.find("label", lambda n: n.startswith("Size: ") and n != "Size: ", self.window, timeout=10)
        ws.click(shelves, double=True)
        ws.find("label", lambda n: n.startswith("Loading") and "Shelves" in n, store, timeout=10)
        ws.click(panels.button(store, "Show Thumbnails"))
        # The local record beside it still navigates.
        ws.click(panels.item(order, "Drawings"), double=True)
        panels.item(order, "Floor plan.png", timeout=10)
        time.sleep(2)
        longest = self.longest_stall(since)
        print("longest stall with the server stopped: %d ms" % longest)
        self.assertLess(longest, 1000, "stalls: %r" % self.ws.stalls_since(since)[:5])

        self.share.continue_server()
        panels.item(store, "Aisle 1.png", timeout=20)
        self.assertClosesCleanly()


class DeadServerLeavesOtherVolumesAlone(unittest.TestCase):
    """With a share mounted and its server stopped, trash work on local
    folders (listing the Trash, deleting to it, restoring) finishes at once:
    nothing that works on one volume touches another."""

    TESTS = ["NamespaceTree.Trash*", "FileOperationDelete.Trash*", "UIObjectsTest.DeleteGoesToTheTrash*",
             "UIObjectsTest.TrashEntries*"]

    def setUp(self):
        missing = netrig.missing_prerequisites()
        if missing:
            self.skipTest(missing)
        self.mount_point = os.path.join(netrig.tempfile.mkdtemp(prefix="vantrel-dead-"), "share")
        self.share = netrig.Share(self.mount_point)
        problem = self.share.start()
        if problem:
            self.skipTest(problem)
        self.addCleanup(shutil.rmtree, os.path.dirname(self.mount_point), True)
        self.addCleanup(self.share.stop)

    def test_trash_work_on_local_folders_does_not_wait_for_the_dead_server(self):
        import subprocess
        from workspace import bin_dir
        program = os.path.join(bin_dir(), "test_platform")
        if not os.path.exists(program):
            self.skipTest("test_platform is not built")
        self.assertTrue(self.share.sftp_pids(), "the share has no sftp server to stop")
        self.share.stop_server()
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        for pattern in self.TESTS:
            with self.subTest(tests=pattern):
                started = time.monotonic()
                try:
                    result = subprocess.run([program, "--gtest_filter=" + pattern], env=env,
                                            capture_output=True, text=True, timeout=30)
                except subprocess.TimeoutExpired:
                    self.fail("%s still waits after 30 s with the share's server stopped" % pattern)
                self.assertEqual(result.returncode, 0, result.stdout[-2000:])
                self.assertIn("PASSED", result.stdout)
                self.assertLess(time.monotonic() - started, 10)


class FileOperationsOnTheShare(unittest.TestCase):
    """Copy, move and delete to the trash on the share through the engine
    (vantrel-shell): nothing is lost, nothing replaced without asking."""

    def setUp(self):
        missing = netrig.missing_prerequisites()
        if missing:
            self.skipTest(missing)
        self.base = netrig.tempfile.mkdtemp(prefix="vantrel-shareops-")
        self.addCleanup(shutil.rmtree, self.base, True)
        self.mount = os.path.join(self.base, "share")
        self.share = netrig.Share(self.mount)
        problem = self.share.start()
        if problem:
            self.skipTest(problem)
        self.addCleanup(self.share.stop)
        self.local = os.path.join(self.base, "local")
        os.makedirs(os.path.join(self.local, "folder"))
        for name, text in (("doc.txt", "local words"), ("folder/inner.txt", "inner")):
            with open(os.path.join(self.local, name), "w") as f:
                f.write(text)

    def shell(self, *arguments):
        import subprocess
        from workspace import bin_dir
        return subprocess.run([os.path.join(bin_dir(), "vantrel-shell")] + list(arguments), capture_output=True,
                              text=True, timeout=60, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))

    def server(self, *parts):
        return os.path.join(self.share.server, *parts)

    def read(self, path):
        with open(path) as f:
            return f.read()

    def test_copy_move_and_trash_lose_nothing(self):
        done = self.shell("cp", os.path.join(self.local, "doc.txt"), os.path.join(self.local, "folder"), self.mount)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.read(self.server("doc.txt")), "local words")
        self.assertEqual(self.read(self.server("folder", "inner.txt")), "inner")

        # Another machine put a file of the same name there meanwhile: the
        # copy leaves it alone and says so.
        with open(self.server("folder", "doc.txt"), "w") as f:
            f.write("their words")
        clash = self.shell("cp", os.path.join(self.local, "doc.txt"), os.path.join(self.mount, "folder"))
        self.assertNotEqual(clash.returncode, 0)
        self.assertIn("already exists", clash.stderr)
        self.assertEqual(self.read(self.server("folder", "doc.txt")), "their words")

        # A move within the share (a rename on the server, which refuses
        # the no-replace flag) never replaces a file of the same name.
        refused = self.shell("mv", os.path.join(self.mount, "folder", "doc.txt"), self.mount)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("already exists", refused.stderr)
        self.assertEqual(self.read(self.server("doc.txt")), "local words")
        self.assertEqual(self.read(self.server("folder", "doc.txt")), "their words")

        moved = self.shell("mv", os.path.join(self.mount, "folder", "inner.txt"), self.mount)
        self.assertEqual(moved.returncode, 0, moved.stderr)
        self.assertEqual(self.read(self.server("inner.txt")), "inner")
        self.assertFalse(os.path.exists(self.server("folder", "inner.txt")))

        trashed = self.shell("rm", "--trash", os.path.join(self.mount, "inner.txt"))
        self.assertEqual(trashed.returncode, 0, trashed.stderr)
        trash = self.server(".Trash-%d" % os.getuid())
        self.assertEqual(os.listdir(os.path.join(trash, "files")), ["inner.txt"])
        self.assertEqual(self.read(os.path.join(trash, "files", "inner.txt")), "inner")
        self.assertIn("Path=", self.read(os.path.join(trash, "info", "inner.txt.trashinfo")))
