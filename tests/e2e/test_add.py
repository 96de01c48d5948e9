"""Add as a user meets it: "Add ..." opens the dialog titled "Select File
to Add"; the files named in its name box are copied into the folder the
panel shows and appear in the list; a name already there is asked about
before anything is replaced; Cancel copies nothing."""
import os

from workspace import Panels, ProgramTest, wait_until

TITLE = "Select File to Add"


def outside_of(workspace_root):
    # Beside the program's folder: outside every record.
    return os.path.join(os.path.dirname(os.path.dirname(workspace_root)), "outside")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class AddFiles(ProgramTest):
    def prepare(self, workspace_root):
        outside = outside_of(workspace_root)
        os.makedirs(outside)
        for name, data in (("one.txt", b"1"), ("two.txt", b"22"), ("three.txt", b"333"),
                           ("Notes.txt", b"newer words")):
            with open(os.path.join(outside, name), "wb") as f:
                f.write(data)

    def setUp(self):
        super().setUp()
        self.panels = Panels(self.ws, self.window)
        (self.panel,) = self.panels.wait_titles(["Order 1234"])
        self.folder = os.path.join(self.ws.workspace, "Order 1234")
        self.outside = outside_of(self.ws.workspace)

    def open_dialog(self, item="Notes.txt"):
        """Makes the panel the active one as a click on an item does, then
        clicks "Add ..."; returns the dialog and its name box. (A second
        click on the same item would start renaming it.)"""
        ws = self.ws
        ws.click(self.panels.item(self.panel, item))
        ws.press(ws.find("link", "Add ...", self.window))
        dialog = ws.find("dialog", TITLE, ws.app, showing=True, depth=2)
        name_box = ws.find("text", "File name", dialog)
        ws.focus_window(TITLE)
        return dialog, name_box

    def type_into_name_box(self, text):
        self.ws.key("a", ("Control_L",))
        self.ws.type_text(text)

    def wait_closed(self):
        wait_until(lambda: not self.ws.find_all_now("dialog", TITLE, self.ws.app, showing=True, depth=2),
                   what="the dialog to close")

    def test_typed_names_are_copied_in_and_listed(self):
        ws = self.ws
        dialog, _ = self.open_dialog()
        self.type_into_name_box(os.path.join(self.outside, "one.txt"))
        ws.key("Return")
        self.wait_closed()
        self.panels.item(self.panel, "one.txt")
        self.assertEqual(read(os.path.join(self.folder, "one.txt")), b"1")
        self.assertTrue(os.path.exists(os.path.join(self.outside, "one.txt")), "a copy, not a move")

        # Two quoted names, from the folder the dialog opens in now: the
        # one of the last file chosen.
        self.open_dialog("Parts list.csv")
        self.type_into_name_box('"two.txt" "three.txt"')
        ws.key("Return")
        self.wait_closed()
        self.panels.item(self.panel, "two.txt")
        self.panels.item(self.panel, "three.txt")
        self.assertEqual(read(os.path.join(self.folder, "three.txt")), b"333")
        self.assertClosesCleanly()

    def test_an_existing_name_is_asked_about_and_cancel_copies_nothing(self):
        ws = self.ws
        before = sorted(os.listdir(self.folder))
        original = read(os.path.join(self.folder, "Notes.txt"))

        # Cancel: nothing is copied, whatever the name box holds.
        dialog, _ = self.open_dialog()
        self.type_into_name_box(os.path.join(self.outside, "one.txt"))
        ws.press(ws.find("push button", "Cancel", dialog))
        self.wait_closed()
        self.assertEqual(sorted(os.listdir(self.folder)), before)

        # A name that is there already: the question names it, and Skip
        # leaves the record's file as it was.
        self.open_dialog("Parts list.csv")
        self.type_into_name_box(os.path.join(self.outside, "Notes.txt"))
        ws.key("Return")
        self.wait_closed()
        question = ws.find("label", lambda n: n.startswith('"Notes.txt" already exists'), ws.app, depth=6)
        self.assertIn(self.folder, question.name)
        box = question.parent
        while box is not None and box.getRoleName() not in ("dialog", "alert"):
            box = box.parent
        ws.press(ws.find("push button", "Skip", box))
        wait_until(lambda: not ws.find_all_now("label", lambda n: n.startswith('"Notes.txt" already exists'),
                                               ws.app, depth=6), what="the question to close")
        self.assertEqual(read(os.path.join(self.folder, "Notes.txt")), original)
        self.assertEqual(sorted(os.listdir(self.folder)), before)
        self.assertClosesCleanly()
