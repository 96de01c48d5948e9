"""File work runs in the background with an entry in the job tracker under
the panels. A paste of a 200 MB file onto a record on a network share
(sshfs to an sshd on 127.0.0.1) is caught halfway by stopping the share's
server: the tracker shows how far it got, Pause holds it, Cancel leaves
nothing on the share. Closing the window while work runs asks first."""
import os
import re
import time

from test_network import _ShareTest
from workspace import Panels, wait_until

BIG = "Big.bin"
BIG_SIZE = 200 * 1000 * 1000
TITLE = 'Copying "%s" to "Store"' % BIG


class _JobTest(_ShareTest):
    def prepare(self, workspace_root):
        # Bytes that are no holes: a sparse file would copy in no time.
        with open(os.path.join(workspace_root, "Order 1234", BIG), "wb") as f:
            block = bytes(range(256)) * 4096
            for _ in range(BIG_SIZE // len(block)):
                f.write(block)
            f.write(block[:BIG_SIZE % len(block)])
        super().prepare(workspace_root)

    def setUp(self):
        super().setUp()
        self.panels = Panels(self.ws, self.window)
        self.on_server = sorted(os.listdir(self.share.server))

    def new_on_server(self):
        """The names on the server that were not there at the start, with
        their sizes."""
        found = {}
        for name in os.listdir(self.share.server):
            if name not in self.on_server:
                try:
                    found[name] = os.path.getsize(os.path.join(self.share.server, name))
                except OSError:
                    pass
        return found

    def start_copy_and_stop_the_server_halfway(self):
        """Pastes the big file into the Store record and stops the share's
        server once a good part of it has arrived there."""
        ws, panels = self.ws, self.panels
        ws.press(ws.find("link", "Store", self.window))
        order, store = panels.wait_titles(["Order 1234", "Store"])
        ws.click(panels.item(order, BIG))
        ws.focus_window()
        ws.key("c", ("Control_L",))
        ws.click(panels.item(store, "Readme.txt"))
        ws.focus_window()
        ws.key("v", ("Control_L",))
        # A few blocks in, so that the tracker has been told of bytes.
        deadline = time.monotonic() + 30
        while sum(self.new_on_server().values()) < BIG_SIZE // 4:
            self.assertLess(time.monotonic(), deadline, "the copy did not reach the server")
            time.sleep(0.002)
        self.share.stop_server()
        self.addCleanup(self.share.continue_server)
        self.assertLess(sum(self.new_on_server().values()), BIG_SIZE, "the copy ended before it could be caught")

    def row(self):
        """The tracker's entry of the copy: the box around its progress bar."""
        return self.ws.find("progress bar", "Progress of " + TITLE, self.window, timeout=10).parent

    def wait_row_gone(self, timeout=30):
        wait_until(lambda: not self.ws.find_all_now("progress bar", "Progress of " + TITLE, self.window), timeout,
                   what="the tracker's entry to go")


class TrackerShowsAndCancels(_JobTest):
    def test_progress_shows_pause_holds_and_cancel_leaves_nothing(self):
        ws = self.ws
        self.start_copy_and_stop_the_server_halfway()
        row = self.row()
        amount = ws.find("label", lambda n: n.endswith(" of 200 MB"), row)
        done = re.match(r"(?:\d+ of \d+ items - )?(.*) of 200 MB$", amount.name).group(1)
        self.assertNotEqual(done, "0 bytes", amount.name)
        self.assertEqual(row.name, TITLE)
        ws.find("label", "Now: " + BIG, row)

        ws.press(ws.find("push button", "Pause", row))
        ws.find("push button", "Resume", row)
        ws.find("label", "Paused", row)
        # Cancel reaches the paused copy; the server answers again and the
        # copy cleans up.
        ws.press(ws.find("push button", "Cancel", row))
        self.share.continue_server()
        self.wait_row_gone()
        wait_until(lambda: not self.new_on_server(), 10, what="the partial copy to go from the server")
        self.assertEqual(os.path.getsize(os.path.join(self.ws.workspace, "Order 1234", BIG)), BIG_SIZE)
        self.assertClosesCleanly()


class ClosingDuringWorkAsks(_JobTest):
    QUESTION = "File work is still running. Cancel it and close?"

    def ask_to_close(self):
        ws = self.ws
        ws.send_delete_window(ws.x_window("Form3"))
        label = ws.find("label", self.QUESTION, ws.app, depth=6)
        return ws.window_of(label)

    def test_keep_working_then_cancel_and_close(self):
        ws = self.ws
        self.start_copy_and_stop_the_server_halfway()
        self.row()

        box = self.ask_to_close()
        ws.press(ws.find("push button", "Keep Working", box))
        wait_until(lambda: not ws.find_all_now("label", self.QUESTION, ws.app, depth=6),
                   what="the question to close")
        self.assertIsNone(ws.process.poll())
        self.row()

        box = self.ask_to_close()
        ws.press(ws.find("push button", "Cancel Work and Close", box))
        self.share.continue_server()
        self.assertEqual(ws.process.wait(30), 0)
        self.assertEqual(self.new_on_server(), {})
