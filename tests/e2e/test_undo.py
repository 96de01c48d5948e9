"""Undo of file work, as a user meets it: a file deleted to the trash comes
back with Ctrl+Z, its content whole and nothing of it left in the trash; the
panel's context menu names what Ctrl+Z and Ctrl+Shift+Z would do."""
import os
import time

from test_file_questions import _QuestionTest
from workspace import wait_until


def _held(probe, seconds):
    """Whether probe() comes true within `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if probe():
            return True
        time.sleep(0.05)
    return probe()


class UndoBringsBackATrashedFile(_QuestionTest):
    def press_until(self, modifiers, probe, what):
        """Presses z with the modifiers until probe() holds. The history
        takes a key only once the work before it has reported back, which
        can be a moment after its files changed; a press that finds nothing
        left to take back does nothing, so pressing again is safe."""
        ws = self.ws

        def pressed():
            if probe():
                return True
            ws.focus_window()
            ws.key("z", modifiers)
            return _held(probe, 1.0)
        wait_until(pressed, what=what)

    def test_ctrl_z_restores_the_file_and_the_menu_names_the_redo(self):
        ws = self.ws
        path = os.path.join(self.folder, "Notes.txt")
        with open(path, "rb") as f:
            content = f.read()
        self.select("Notes.txt")
        self.wait_file_label("Notes.txt")
        ws.focus_window()
        ws.key("Delete")
        text = 'Move "Notes.txt" to the Trash?'
        ws.press(ws.find("push button", "Move to Trash", self.ws.window_of(self.question(text))))
        self.wait_answered(text)
        wait_until(lambda: not os.path.exists(path), what="the file to go to the trash")
        self.assertEqual(self.trashed(), ["Notes.txt"])

        self.press_until(("Control_L",), lambda: os.path.isfile(path), "Ctrl+Z to bring the file back")
        with open(path, "rb") as f:
            self.assertEqual(f.read(), content)
        self.assertEqual(self.trashed(), [])
        info = os.path.join(os.path.dirname(ws.trash_files), "info")
        self.assertEqual(os.listdir(info) if os.path.isdir(info) else [], [])
        self.panels.item(self.panel, "Notes.txt")

        # Ctrl+Shift+Z sends it to the trash again, without a second
        # question; Ctrl+Z brings it back again.
        self.press_until(("Control_L", "Shift_L"), lambda: not os.path.exists(path),
                         "Ctrl+Shift+Z to trash the file again")
        self.assertEqual(self.trashed(), ["Notes.txt"])
        self.press_until(("Control_L",), lambda: os.path.isfile(path), "Ctrl+Z to bring the file back again")
        self.assertEqual(self.trashed(), [])

        # The item's context menu (Shift+F10 on the selection) names the
        # redo.
        self.select("Notes.txt")
        self.wait_file_label("Notes.txt")
        ws.focus_window()
        ws.key("F10", ("Shift_L",))
        wait_until(lambda: ws.find_all_now("menu item", None, ws.app, depth=20), 5, "a popup menu item")
        menu_item = ws.find("menu item", "Redo Delete of 1 item", ws.app, depth=20)
        self.assertTrue(ws.is_sensitive(menu_item))
        undo_item = ws.find("menu item", "Undo", ws.app, depth=20)
        self.assertFalse(ws.is_sensitive(undo_item))
        ws.key("Escape")
        self.assertClosesCleanly()
