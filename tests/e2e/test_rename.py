"""Renaming in place in the first document panel as a user meets it: F2
opens the name for editing; a name the folder cannot take is explained and
nothing is renamed; a name typed and left with a click elsewhere is
dropped."""
import os

from workspace import Panels, ProgramTest, wait_until


def read(path):
    with open(path, "rb") as f:
        return f.read()


class _RenameTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.panels = Panels(self.ws, self.window)
        (self.panel,) = self.panels.wait_titles(["Order 1234"])
        self.folder = os.path.join(self.ws.workspace, "Order 1234")
        self.before = sorted(os.listdir(self.folder))

    def start_rename(self, name):
        """Selects the item with a click and presses F2; the editor holds
        the whole name selected, so typing replaces it."""
        ws = self.ws
        ws.click(self.panels.item(self.panel, name))
        label = ws.find("label", lambda n: n.startswith("File: "), self.window)
        wait_until(lambda: label.name.endswith(name), what="the file label to name %r" % name)
        ws.focus_window()
        ws.key("F2")

    def message(self, text):
        return self.ws.find("label", text, self.ws.app, depth=6)


class NameInUse(_RenameTest):
    def test_a_name_in_use_is_explained_and_nothing_is_renamed(self):
        ws = self.ws
        notes = read(os.path.join(self.folder, "Notes.txt"))
        parts = read(os.path.join(self.folder, "Parts list.csv"))
        self.start_rename("Notes.txt")
        ws.type_text("Parts list.csv")
        ws.key("Return")
        text = 'A file named "Parts list.csv" already exists in this folder.'
        ws.press(ws.find("push button", "OK", self.ws.window_of(self.message(text))))
        wait_until(lambda: not ws.find_all_now("label", text, ws.app, depth=6), what="the message to close")

        # The editor kept the typed name: Enter again meets the same answer.
        ws.focus_window()
        ws.key("Return")
        ws.press(ws.find("push button", "OK", self.ws.window_of(self.message(text))))
        wait_until(lambda: not ws.find_all_now("label", text, ws.app, depth=6), what="the message to close")
        ws.focus_window()
        ws.key("Escape")

        self.assertEqual(sorted(os.listdir(self.folder)), self.before)
        self.assertEqual(read(os.path.join(self.folder, "Notes.txt")), notes)
        self.assertEqual(read(os.path.join(self.folder, "Parts list.csv")), parts)
        self.panels.item(self.panel, "Notes.txt")
        self.assertClosesCleanly()


class ClickAway(_RenameTest):
    def test_a_name_typed_and_left_with_a_click_elsewhere_is_dropped(self):
        ws = self.ws
        self.start_rename("Drawings")
        ws.type_text("parnorder")
        ws.click(self.panels.item(self.panel, "Notes.txt"))
        label = ws.find("label", lambda n: n.startswith("File: "), self.window)
        wait_until(lambda: label.name.endswith("Notes.txt"), what="the click to select Notes.txt")

        self.assertTrue(os.path.isdir(os.path.join(self.folder, "Drawings")))
        self.assertEqual(sorted(os.listdir(self.folder)), self.before)
        self.panels.item(self.panel, "Drawings")
        self.assertClosesCleanly()


if __name__ == "__main__":
    import unittest
    unittest.main()
