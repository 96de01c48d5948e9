"""Opening any record by typing: Ctrl+L puts the focus into the "Open
record…" field at the top of the Additional Folders box, typing lists the
matching record folders below it (a list a screen reader reads, each entry
named by its folder), Enter opens the first. A record already open gets
the focus instead of a second panel; a record folder made while the
program runs is found; the records opened last are offered when the field
is empty."""
import os
import unittest

import netrig
from workspace import Panels, ProgramTest, wait_until


class _FinderTest(ProgramTest):
    def field(self):
        return self.ws.find("text", "Open record", self.window)

    def shown(self):
        """The entries of the match list, or none while it is hidden."""
        lists = self.ws.find_all_now("list", "Records", self.window, showing=True)
        if not lists:
            return []
        return [c.name for c in lists[0] if c is not None and c.getRole() == self.ws.role("list item")]

    def wait_shown(self, expected):
        seen = []

        def probe():
            seen[:] = self.shown()
            return seen == expected
        try:
            wait_until(probe, what="the matches %r" % (expected,))
        except AssertionError as error:
            raise AssertionError("%s; shown: %r" % (error, seen))

    def focused(self, acc):
        return acc.getState().contains(self.ws.pyatspi.STATE_FOCUSED)

    def open_record_field(self):
        """Ctrl+L from wherever the focus is."""
        self.ws.focus_window()
        self.ws.key("l", ("Control_L",))
        field = self.field()
        wait_until(lambda: self.focused(field), what="the focus in the Open record field")
        return field


class OpenByTyping(_FinderTest):
    def test_typing_opens_the_record_once_and_finds_new_ones(self):
        ws = self.ws
        panels = Panels(ws, self.window)
        (order,) = panels.wait_titles(["Order 1234"])

        self.open_record_field()
        ws.type_text("18")
        self.wait_shown(["Estimate 1843"])
        ws.key("Return")
        order, estimate = panels.wait_titles(["Order 1234", "Converted Estimate 1843"])
        panels.item(estimate, "Sketch.png")
        self.assertEqual(self.shown(), [], "the list closes once the record is open")

        # Again, from the other panel: the open panel gets the focus.
        ws.click(panels.view(order))
        wait_until(lambda: self.focused(panels.view(order)), what="the focus in the order's list")
        self.open_record_field()
        ws.type_text("18")
        self.wait_shown(["Estimate 1843"])
        ws.key("Return")
        wait_until(lambda: self.focused(panels.view(estimate)), what="the focus in the estimate's list")
        self.assertEqual(panels.titles(), ["Order 1234", "Converted Estimate 1843"])

        # The field empty: the records opened last, newest first.
        self.open_record_field()
        self.wait_shown(["Estimate 1843", "Order 1234"])
        ws.key("Escape")
        wait_until(lambda: not self.shown(), what="the list to close")

        # Made by another program while this one runs.
        os.mkdir(os.path.join(ws.workspace, "Order 7315"))
        self.open_record_field()
        ws.type_text("7315")
        self.wait_shown(["Order 7315"])
        ws.key("Return")
        panels.wait_titles(["Order 1234", "Converted Estimate 1843", "Order 7315"])
        self.assertClosesCleanly()


class RecordsOnShare(_FinderTest):
    """The whole workspace root on a network share (sshfs to an sshd on
    127.0.0.1): a record folder another machine makes there is found."""

    def prepare(self, workspace_root):
        self.share = netrig.serve(workspace_root)

    def setUp(self):
        self.share = None
        try:
            super().setUp()
        finally:
            if self.share is not None:
                self.addCleanup(self.share.stop)

    def test_a_record_made_on_the_server_is_found(self):
        ws = self.ws
        panels = Panels(ws, self.window)
        panels.wait_titles(["Order 1234"])
        self.open_record_field()
        ws.type_text("7315")
        self.wait_shown(["No record matches"])

        # Another machine makes the record; only the share's polling sees it.
        os.mkdir(os.path.join(self.share.server, "Order 7315"))
        self.wait_shown(["Order 7315"])
        ws.key("Return")
        panels.wait_titles(["Order 1234", "Order 7315"])
        self.assertClosesCleanly()


if __name__ == "__main__":
    unittest.main()
