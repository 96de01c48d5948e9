"""File work runs in the background with an entry in the job tracker under
the panels. A paste of a 200 MB file from a record on a network share
(sshfs to an sshd on 127.0.0.1) into a local folder is caught halfway by
stopping the share's server: the tracker shows how far it got, Pause holds
it, Cancel leaves nothing in the destination. Closing the window while
work runs asks first."""
import json
import os
import re
import time
import urllib.parse

from test_network import _ShareTest
from workspace import Panels, clipboard_uris, wait_until

BIG = "Big.bin"
BIG_SIZE = 200 * 1000 * 1000
TITLE = 'Copying "%s" to "Drawings"' % BIG


class _JobTest(_ShareTest):
    def prepare(self, workspace_root):
        # Bytes that are no holes: a sparse file would copy in no time.
        with open(os.path.join(workspace_root, "Store", BIG), "wb") as f:
            block = bytes(range(256)) * 4096
            for _ in range(BIG_SIZE // len(block)):
                f.write(block)
            f.write(block[:BIG_SIZE % len(block)])
        super().prepare(workspace_root)

    def setUp(self):
        super().setUp()
        self.panels = Panels(self.ws, self.window)
        self.dest = os.path.join(self.ws.workspace, "Order 1234", "Drawings")
        self.before = sorted(os.listdir(self.dest))

    def new_in_dest(self):
        """The names in the destination that were not there at the start,
        hidden ones included, with their sizes."""
        found = {}
        for name in os.listdir(self.dest):
            if name not in self.before:
                try:
                    found[name] = os.path.getsize(os.path.join(self.dest, name))
                except OSError:
                    pass
        return found

    def start_copy_and_stop_the_server_halfway(self):
        """Pastes the big file from the Store record into Drawings and stops
        the share's server once a good part of it has arrived."""
        ws, panels = self.ws, self.panels
        ws.press(ws.find("link", "Store", self.window))
        order, store = panels.wait_titles(["Order 1234", "Store"])
        ws.click(panels.item(store, BIG))
        wait_until(lambda: ws.find_all_now("label", lambda n: n.startswith("File: ") and n.endswith(BIG),
                                           self.window), what="the big file to be selected")
        ws.focus_window()
        ws.key("c", ("Control_L",))
        wait_until(lambda: any(uri.endswith("/" + BIG) for uri in clipboard_uris()),
                   what="the big file on the clipboard")
        ws.click(panels.item(order, "Drawings"), double=True)
        panels.item(order, "Floor plan.png")
        read_before = self.bytes_read()
        ws.focus_window()
        ws.key("v", ("Control_L",))
        # A few blocks in, so that the tracker has been told of bytes. The
        # copy's file has its full size from the start: what the program
        # has read tells how far it got.
        deadline = time.monotonic() + 30
        while self.bytes_read() - read_before < BIG_SIZE // 4:
            self.assertLess(time.monotonic(), deadline, "the copy did not start")
            time.sleep(0.002)
        self.share.stop_server()
        self.addCleanup(self.share.continue_server)
        self.assertNotIn(BIG, os.listdir(self.dest), "the copy ended before it could be caught")

    def bytes_read(self):
        with open("/proc/%d/io" % self.ws.process.pid) as f:
            return next(int(line.split()[1]) for line in f if line.startswith("rchar:"))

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
        self.assertEqual(row.name, TITLE)
        amount = ws.find("label", lambda n: n.endswith(" of 200 MB"), row)
        done = re.match(r"(?:\d+ of \d+ items - )?(.*) of 200 MB$", amount.name).group(1)
        self.assertNotEqual(done, "0 bytes", amount.name)
        ws.find("label", "Now: " + BIG, row)

        ws.press(ws.find("push button", "Pause", row))
        ws.find("push button", "Resume", row)
        ws.find("label", "Paused", row)
        # Cancel reaches the paused copy; the server answers again and the
        # copy cleans up.
        ws.press(ws.find("push button", "Cancel", row))
        self.share.continue_server()
        self.wait_row_gone()
        self.assertEqual(self.new_in_dest(), {})
        self.assertEqual(os.path.getsize(os.path.join(self.share.server, BIG)), BIG_SIZE)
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
        # The window stays, so its session is not kept yet.
        session = os.path.join(ws.env["XDG_STATE_HOME"], "vantrelfd", "session.json")
        self.assertFalse(os.path.exists(session))
        self.row()

        box = self.ask_to_close()
        ws.press(ws.find("push button", "Cancel Work and Close", box))
        self.share.continue_server()
        self.assertEqual(ws.process.wait(30), 0)
        self.assertEqual(self.new_in_dest(), {})
        with open(session) as f:
            records = [urllib.parse.unquote(p["record"]) for p in json.load(f)["panels"]]
        self.assertEqual([os.path.basename(r) for r in records], ["Order 1234", "Store"])
