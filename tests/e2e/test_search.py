"""Finding documents from a panel as a user does: Ctrl+F opens the search
line over the panel's list, typing lists the record's documents whose
names or words hold what was typed, a result's Properties are the file's
own, and Escape shows the folder again. On a share whose server stopped
the search says it is searching there and the window goes on working."""
import os
import re
import subprocess
import time
import unittest
import zipfile

from test_browsing import _PanelTest
from test_network import _ShareTest
from workspace import Panels, wait_until

TEXT_KINDS = (".txt", ".md", ".csv", ".log", ".eml")
OFFICE_KINDS = (".odt", ".ods", ".odp", ".docx", ".xlsx", ".pptx")


def words_of(path):
    """The text of a document as other tools read it, or None for a kind
    the test does not read."""
    name = path.lower()
    if name.endswith(TEXT_KINDS):
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    if name.endswith(".pdf"):
        return subprocess.run(["pdftotext", path, "-"], capture_output=True).stdout.decode("utf-8", "replace")
    if name.endswith(OFFICE_KINDS):
        with zipfile.ZipFile(path) as z:
            return " ".join(re.sub(r"<[^>]+>", " ", z.read(n).decode("utf-8", "replace"))
                            for n in z.namelist() if n.endswith(".xml"))
    return None


def holders(root, word):
    """Names of the files and folders below `root` (hidden ones left out)
    whose name or, for a document of a kind read here, whose words hold
    `word`."""
    word = word.casefold()
    found = []
    for here, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        found += [d for d in dirs if word in d.casefold()]
        for name in names:
            if name.startswith("."):
                continue
            if word in name.casefold():
                found.append(name)
                continue
            text = words_of(os.path.join(here, name))
            if text is not None and word in text.casefold():
                found.append(name)
    return sorted(found)


class _SearchTest(_PanelTest):
    def open_search(self, panel):
        ws = self.ws
        ws.focus_window()
        ws.click(self.panels.view(panel))
        ws.key("f", ("Control_L",))
        field = ws.find("text", "Search", panel, showing=True)
        wait_until(lambda: field.getState().contains(ws.pyatspi.STATE_FOCUSED), what="the focus in the search line")
        return field


class FindByWords(_SearchTest):
    def prepare(self, workspace_root):
        order = os.path.join(workspace_root, "Order 1234")
        os.makedirs(os.path.join(order, "Correspondence"))
        with open(os.path.join(order, "Correspondence", "Hire request.eml"), "w") as f:
            f.write("From: site@example.com\nSubject: hire\n\nWe need the CRANE on Tuesday.\n")
        with open(os.path.join(order, "Correspondence", "Thanks.eml"), "w") as f:
            f.write("Subject: thanks\n\nThank you for the delivery.\n")
        # Another record's crane stays out of a search of this one.
        with open(os.path.join(workspace_root, "Store", "Crane parts.txt"), "w") as f:
            f.write("hooks")

    def test_ctrl_f_lists_the_records_documents_holding_the_word(self):
        ws = self.ws
        expected = holders(self.folder, "crane")
        self.assertIn("Hire request.eml", expected)
        self.assertIn("Notes.txt", expected)
        shown_before = sorted(self.panels.items(self.panel))

        self.open_search(self.panel)
        ws.type_text("crane")
        self.panels.wait_items(self.panel, expected)
        ws.find("label", "%d found." % len(expected), self.panel)

        # A result's Properties are the file's own.
        self.select("Hire request.eml")
        ws.key("Return", ("Alt_L",))
        properties = ws.find("dialog", "Hire request.eml Properties")
        ws.find("label", lambda n: (n or "").endswith("Order 1234/Correspondence"), properties)
        ws.send_delete_window(ws.x_window("Hire request.eml Properties"))
        wait_until(lambda: not ws.find_all_now("dialog", "Hire request.eml Properties"),
                   what="the Properties window to close")

        # Escape in the search line: the folder again.
        ws.focus_window()
        field = ws.find("text", "Search", self.panel, showing=True)
        ws.click(field)
        wait_until(lambda: field.getState().contains(ws.pyatspi.STATE_FOCUSED), what="the focus in the search line")
        ws.key("Escape")
        self.panels.wait_items(self.panel, shown_before)
        self.assertClosesCleanly()


class SearchOnADeadShare(_ShareTest):
    """The Store record lives on a share whose server is stopped while a
    search of it runs."""

    def longest_stall(self, since):
        stalls = self.ws.stalls_since(since)
        return stalls[0] if stalls else 0

    def test_a_search_on_a_stopped_server_never_freezes_the_window(self):
        ws = self.ws
        panels = Panels(ws, self.window)
        ws.press(ws.find("link", "Store", self.window))
        order, store = panels.wait_titles(["Order 1234", "Store"])
        panels.item(store, "Readme.txt")
        ws.focus_window()
        ws.click(panels.view(store))
        ws.key("f", ("Control_L",))
        field = ws.find("text", "Search", store, showing=True)
        wait_until(lambda: field.getState().contains(ws.pyatspi.STATE_FOCUSED), what="the focus in the search line")
        time.sleep(1)
        self.share.stop_server()
        since = time.monotonic()
        ws.type_text("readme")
        ws.key("Return")
        ws.find("label", lambda n: (n or "").startswith("Searching on a network share"), store, timeout=10)
        # The local record beside it still navigates.
        ws.click(panels.item(order, "Drawings"), double=True)
        panels.item(order, "Floor plan.png", timeout=10)
        time.sleep(1)
        longest = self.longest_stall(since)
        print("longest stall while searching a stopped server: %d ms" % longest)
        self.assertLess(longest, 1000, "stalls: %r" % self.ws.stalls_since(since)[:5])

        self.share.continue_server()
        panels.wait_items(store, ["Readme.txt"], timeout=20)
        ws.find("label", "1 found.", store, timeout=10)
        self.assertClosesCleanly()


if __name__ == "__main__":
    unittest.main()
