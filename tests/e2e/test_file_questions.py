"""File work that destroys or replaces asks first, as a user meets it:
Shift+Delete asks before deleting for good and Escape keeps the file; a
paste onto a name that is there asks, and Skip keeps the old file byte for
byte."""
import os

from test_browsing import _PanelTest
from workspace import wait_until

QUESTION_TITLE = "File operation"


class _QuestionTest(_PanelTest):
    def question(self, prefix):
        """The label of the open question that starts with `prefix`."""
        return self.ws.find("label", lambda n: n.startswith(prefix), self.ws.app, depth=6)

    def wait_answered(self, prefix):
        wait_until(lambda: not self.ws.find_all_now("label", lambda n: n.startswith(prefix), self.ws.app,
                                                    depth=6), what="the question %r to close" % prefix)

    def trashed(self):
        return os.listdir(self.ws.trash_files) if os.path.isdir(self.ws.trash_files) else []


class ShiftDeleteAsks(_QuestionTest):
    def test_escape_keeps_the_file_and_delete_removes_it_for_good(self):
        ws = self.ws
        path = os.path.join(self.folder, "Notes.txt")
        self.select("Notes.txt")
        self.wait_file_label("Notes.txt")
        ws.focus_window()
        ws.key("Delete", ("Shift_L",))
        text = 'Permanently delete "Notes.txt"? This cannot be undone.'
        self.question(text)
        # Escape answers with Cancel, in the question's own window.
        ws.focus_window(QUESTION_TITLE)
        ws.key("Escape")
        self.wait_answered(text)
        self.assertTrue(os.path.isfile(path))
        self.panels.item(self.panel, "Notes.txt")

        ws.focus_window()
        ws.key("Delete", ("Shift_L",))
        ws.press(ws.find("push button", "Delete", self.ws.window_of(self.question(text))))
        self.wait_answered(text)
        wait_until(lambda: not os.path.exists(path), what="the file to go")
        self.assertNotIn("Notes.txt", self.trashed())
        self.assertClosesCleanly()


class PasteOntoAnExistingName(_QuestionTest):
    OLDER = b"the notes that were here first"

    def prepare(self, workspace_root):
        with open(os.path.join(workspace_root, "Order 1234", "Drawings", "Notes.txt"), "wb") as f:
            f.write(self.OLDER)

    def test_skip_keeps_the_old_file(self):
        ws, panels, panel = self.ws, self.panels, self.panel
        drawings = os.path.join(self.folder, "Drawings")
        before = sorted(os.listdir(drawings))
        self.select("Notes.txt")
        self.wait_file_label("Notes.txt")
        ws.focus_window()
        ws.key("c", ("Control_L",))
        ws.click(panels.item(panel, "Drawings"), double=True)
        panels.item(panel, "Floor plan.png")
        ws.focus_window()
        ws.key("v", ("Control_L",))
        prefix = '"Notes.txt" already exists'
        question = self.question(prefix)
        self.assertIn(drawings, question.name)
        box = self.ws.window_of(question)
        # Both files are shown: their sizes tell them apart.
        self.assertIn("Existing: %d bytes" % len(self.OLDER), question.name)
        ws.press(ws.find("push button", "Skip", box))
        self.wait_answered(prefix)
        with open(os.path.join(drawings, "Notes.txt"), "rb") as f:
            self.assertEqual(f.read(), self.OLDER)
        self.assertEqual(sorted(os.listdir(drawings)), before)
        self.assertClosesCleanly()


class DeletingToTheTrashAsks(_QuestionTest):
    def test_two_items_are_confirmed_and_cancel_keeps_them(self):
        ws = self.ws
        self.select("Notes.txt", "Parts list.csv")
        ws.focus_window()
        ws.key("Delete")
        text = "Move 2 items to the Trash?"
        box = self.ws.window_of(self.question(text))
        ws.press(ws.find("push button", "Cancel", box))
        self.wait_answered(text)
        for name in ("Notes.txt", "Parts list.csv"):
            self.assertTrue(os.path.isfile(os.path.join(self.folder, name)))
        self.assertEqual(self.trashed(), [])
        self.assertClosesCleanly()
