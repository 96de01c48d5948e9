"""Browsing a record folder in the first document panel as a user does:
entering folders, the path bar, Back and Forward, selecting, opening,
creating and renaming a folder, deleting to the trash."""
import os
import shutil
import unittest
import urllib.parse

from workspace import Panels, ProgramTest, clipboard_uris, wait_until

ORDER_ITEMS = ["Drawings", "Crane booking.pdf", "Delivery (turned).jpg", "Mail from the crane hire.eml", "Notes.txt",
               "Order 1234.rtf", "Order confirmation.pdf", "Parts list.csv", "Site meeting.odt", "Site photo.jpg"]
DRAWINGS_ITEMS = ["..", "Elevation north.png", "Floor plan.png", "Old"]

OPEN = "Open this File (Read-Only)"
EDIT = "Edit this File (Read-Write)"
DELETE = "Delete the Currently Selected File or Folder"


def at_root():
    return [("label", "Documents in"), ("label", "Order 1234")]


def below(*links_then_current):
    *links, current = links_then_current
    bar = [("label", "Documents in")]
    for i, link in enumerate(links):
        if i:
            bar.append(("label", "/"))
        bar.append(("link", link))
    return bar + [("label", "/"), ("label", current)]


class _PanelTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.panels = Panels(self.ws, self.window)
        (self.panel,) = self.panels.wait_titles(["Order 1234"])
        self.folder = os.path.join(self.ws.workspace, "Order 1234")

    def button(self, hint):
        return self.panels.button(self.panel, hint)

    def assertSensitive(self, expected):
        """expected: {hint: enabled} for the panel's toolbar buttons."""
        for hint, enabled in expected.items():
            button = self.button(hint)
            try:
                wait_until(lambda: self.ws.is_sensitive(button) == enabled, 5,
                           "%r to be %s" % (hint, "enabled" if enabled else "disabled"))
            except AssertionError as error:
                self.fail(str(error))

    def select(self, *names):
        """Clicks the first item, Ctrl+clicks the others."""
        for i, name in enumerate(names):
            self.ws.click(self.panels.item(self.panel, name), modifiers=() if i == 0 else ("Control_L",))


    def wait_clipboard(self, uris):
        """Waits until the clipboard holds exactly `uris`."""
        seen = []

        def probe():
            seen[:] = clipboard_uris()
            return seen == uris
        try:
            wait_until(probe, what="the clipboard to hold %r" % uris)
        except AssertionError as error:
            self.fail("%s; it holds %r" % (error, seen))

    def label(self, prefix):
        return self.ws.find("label", lambda n: n.startswith(prefix), self.window)

    def wait_file_label(self, name):
        # The full path or the name alone: both tell which file is meant.
        label = self.label("File: ")
        full = os.path.join(self.folder, name)
        wait_until(lambda: label.name in ("File: " + full, "File: " + name),
                   what="the file label to name %r (it reads %r)" % (name, label.name))


class PathBarAndHistory(_PanelTest):
    def test_enter_folders_and_come_back_through_the_path_bar_and_history(self):
        ws, panels, panel = self.ws, self.panels, self.panel
        panels.wait_items(panel, ORDER_ITEMS)
        panels.wait_path_bar(panel, at_root())
        self.assertSensitive({"Back": False, "Forward": False, "Parent Folder": False})

        # Double click enters a folder; the parent entry appears inside it.
        ws.click(panels.item(panel, "Drawings"), double=True)
        panels.wait_path_bar(panel, below("Order 1234", "Drawings"))
        panels.wait_items(panel, DRAWINGS_ITEMS)
        self.assertSensitive({"Back": True, "Forward": False, "Parent Folder": True})

        # So does Open with the folder selected.
        self.select("Old")
        ws.press(self.button(OPEN))
        panels.wait_path_bar(panel, below("Order 1234", "Drawings", "Old"))
        panels.wait_items(panel, ["..", "Changes rev A.txt", "Floor plan rev A.png"])

        ws.press(ws.find("link", "Drawings", panel))
        panels.wait_path_bar(panel, below("Order 1234", "Drawings"))
        ws.press(ws.find("link", "Order 1234", panel))
        panels.wait_path_bar(panel, at_root())
        panels.wait_items(panel, ORDER_ITEMS)
        # A path label is a navigation of its own: it cuts the forward part.
        self.assertSensitive({"Back": True, "Forward": False, "Parent Folder": False})

        ws.press(self.button("Back"))
        panels.wait_path_bar(panel, below("Order 1234", "Drawings"))
        self.assertSensitive({"Forward": True})
        ws.press(self.button("Back"))
        panels.wait_path_bar(panel, below("Order 1234", "Drawings", "Old"))
        ws.press(self.button("Forward"))
        panels.wait_path_bar(panel, below("Order 1234", "Drawings"))
        ws.press(self.button("Parent Folder"))
        panels.wait_path_bar(panel, at_root())
        self.assertSensitive({"Parent Folder": False, "Forward": False})
        self.assertClosesCleanly()


class SelectionInfo(_PanelTest):
    def wait_label(self, prefix, text):
        self.ws.wait_name(self.label(prefix), prefix + text)

    def test_one_then_two_selected_files(self):
        ws = self.ws
        notes, photo = "Notes.txt", "Site photo.jpg"
        # Rounded up to whole KB, as the details column shows a size.
        size = lambda *names: -(-sum(os.path.getsize(os.path.join(self.folder, n)) for n in names) // 1024)

        self.select(notes)
        self.wait_file_label(notes)
        self.wait_label("Size: ", "%d KB" % size(notes))
        self.assertIn("Order 1234", self.label("Path: ").name)
        self.assertSensitive({OPEN: True, EDIT: True, DELETE: True})
        for caption in ("Open (Read-Only)", "Edit", "Delete"):
            self.assertTrue(ws.is_sensitive(ws.find("link", caption, self.window)), caption)

        self.select(notes, photo)
        self.wait_label("File: ", "(multiple)")
        self.wait_label("Size: ", "%d KB" % size(notes, photo))
        self.assertSensitive({OPEN: False, EDIT: False, DELETE: True})
        for caption in ("Open (Read-Only)", "Edit", "Delete"):
            self.assertTrue(ws.is_sensitive(ws.find("link", caption, self.window)), caption)


class SideColumnFollowsTheFile(_PanelTest):
    def test_a_selected_file_renamed_from_outside_keeps_its_place_in_the_column(self):
        self.select("Notes.txt")
        self.wait_file_label("Notes.txt")
        os.rename(os.path.join(self.folder, "Notes.txt"), os.path.join(self.folder, "Meeting notes.txt"))
        self.wait_file_label("Meeting notes.txt")
        os.remove(os.path.join(self.folder, "Meeting notes.txt"))
        label = self.label("Size: ")
        wait_until(lambda: label.name == "Size: ", what="no size once the file is gone (it reads %r)" % label.name)


class ViewButtonsAndOneHistory(_PanelTest):
    VIEWS = ("Show Thumbnails", "Show Icons", "Show List", "Show Details")

    def pressed_views(self):
        return [hint for hint in self.VIEWS if self.ws.is_pressed(self.button(hint))]

    def test_details_after_a_fresh_start_show_sizes_at_once(self):
        ws = self.ws
        self.panels.wait_items(self.panel, ORDER_ITEMS)
        ws.click(self.button("Show Details"))
        wait_until(lambda: self.pressed_views() == ["Show Details"],
                   what="only Show Details pressed (pressed: %r)" % self.pressed_views())
        # The items were drawn as icons first: their details fill without F5.
        size = "%d KB" % -(-os.path.getsize(os.path.join(self.folder, "Notes.txt")) // 1024)
        view = self.panels.view(self.panel)
        ws.find("table cell", lambda n: n.strip() == size, view)

    def test_alt_left_and_the_back_button_walk_one_history(self):
        ws, panels, panel = self.ws, self.panels, self.panel
        panels.wait_items(panel, ORDER_ITEMS)
        ws.click(panels.item(panel, "Drawings"), double=True)
        panels.wait_path_bar(panel, below("Order 1234", "Drawings"))
        ws.click(panels.item(panel, "Old"), double=True)
        panels.wait_path_bar(panel, below("Order 1234", "Drawings", "Old"))

        ws.key("Left", ("Alt_L",))
        panels.wait_path_bar(panel, below("Order 1234", "Drawings"))
        self.assertSensitive({"Back": True, "Forward": True})
        ws.key("Left", ("Alt_L",))
        panels.wait_path_bar(panel, at_root())
        panels.wait_items(panel, ORDER_ITEMS)  # no ".." at the record folder
        self.assertSensitive({"Back": False, "Forward": True})
        ws.key("Left", ("Alt_L",))
        panels.wait_items(panel, ORDER_ITEMS)

        ws.press(self.button("Forward"))
        panels.wait_path_bar(panel, below("Order 1234", "Drawings"))
        ws.key("Right", ("Alt_L",))
        panels.wait_path_bar(panel, below("Order 1234", "Drawings", "Old"))
        self.assertSensitive({"Back": True, "Forward": False})
        self.assertClosesCleanly()


class UnreadableFolder(_PanelTest):
    """As a normal user: root's exemption from file permissions is taken
    away from the program, so a folder of mode 000 cannot be read."""
    prefix = ("setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--")

    def prepare(self, workspace_root):
        locked = os.path.join(workspace_root, "Order 1234", "Locked")
        os.mkdir(locked)
        with open(os.path.join(locked, "secret.txt"), "w") as f:
            f.write("secret")
        os.chmod(locked, 0)

    def test_an_unreadable_folder_says_so_instead_of_looking_empty(self):
        ws, panels, panel = self.ws, self.panels, self.panel
        panels.wait_items(panel, ORDER_ITEMS + ["Locked"])
        ws.click(panels.item(panel, "Locked"), double=True)
        panels.wait_path_bar(panel, below("Order 1234", "Locked"))
        ws.find("label", lambda n: "Locked" in n and "Permission denied" in n, panel)
        ws.press(ws.find("link", "Order 1234", panel))
        panels.wait_items(panel, ORDER_ITEMS + ["Locked"])
        wait_until(lambda: not ws.find_all_now("label", lambda n: "Permission denied" in n, panel, showing=True),
                   what="the line gone in a readable folder")


class ANewFileIsItself(_PanelTest):
    """A file made by another program while one is selected: clicking it
    selects it, not the one selected before, and Ctrl+C copies it."""

    def test_select_then_a_file_appears_and_is_copied(self):
        if shutil.which("xclip") is None:
            self.skipTest("xclip is not installed (scripts/ensure-packages.sh installs it)")
        ws = self.ws
        self.panels.wait_items(self.panel, ORDER_ITEMS)
        self.select("Parts list.csv")
        self.wait_file_label("Parts list.csv")

        # Sorts before the selected file: every row from it on moves down.
        made = os.path.join(self.folder, "External.txt")
        with open(made, "w") as f:
            f.write("made by another program")
        self.select("External.txt")
        self.wait_file_label("External.txt")
        ws.key("c", ("Control_L",))
        expected = "file://" + urllib.parse.quote(made)
        self.wait_clipboard([expected])
        self.assertClosesCleanly()


class OpenDocument(_PanelTest):
    def test_a_document_goes_to_the_default_application(self):
        ws = self.ws
        copies = os.path.join(os.environ["XDG_RUNTIME_DIR"], "vantrelfd", "readonly")
        # A double click hands the document itself to xdg-open; the Open
        # button and the side column's "Open (Read-Only)" a read-only copy
        # named so, which the application cannot write back to the record.
        ways = [("double click", "Notes.txt", lambda item: ws.click(item, double=True), None),
                ("Open button", "Parts list.csv", lambda item: (ws.click(item), ws.press(self.button(OPEN))),
                 "Parts list (read-only).csv"),
                ("Open label", "Order 1234.rtf",
                 lambda item: (ws.click(item), ws.press(ws.find("link", "Open (Read-Only)", self.window))),
                 "Order 1234 (read-only).rtf")]
        expected = []
        for way, name, act, copy in ways:
            with self.subTest(way=way):
                act(self.panels.item(self.panel, name))
                expected.append(os.path.join(copies, copy) if copy else os.path.join(self.folder, name))
                wait_until(lambda: ws.opened() == expected, what="xdg-open of %r" % name)
                if copy:
                    with open(expected[-1], "rb") as made, open(os.path.join(self.folder, name), "rb") as record:
                        self.assertEqual(made.read(), record.read())
                    self.assertEqual(os.stat(expected[-1]).st_mode & 0o222, 0, "the copy is read-only")
        self.panels.wait_path_bar(self.panel, at_root())

    def test_edit_hands_the_record_file_itself_to_the_default_application(self):
        ws = self.ws
        # Another document each time: a second click on the same item could
        # make a double click, which opens it.
        for way, name, control in (("Edit button", "Notes.txt", lambda: self.button(EDIT)),
                                   ("Edit label", "Parts list.csv", lambda: ws.find("link", "Edit", self.window))):
            with self.subTest(way=way):
                before = len(ws.opened())
                ws.click(self.panels.item(self.panel, name))
                self.wait_file_label(name)
                wait_until(lambda: ws.is_sensitive(control()), 5, "%s to be enabled" % way)
                ws.press(control())
                try:
                    wait_until(lambda: ws.opened()[before:] == [os.path.join(self.folder, name)],
                               what="xdg-open of the record's %s" % name)
                except AssertionError as error:
                    self.fail("%s; xdg-open had %r" % (error, ws.opened()))
        # A folder has nothing to edit.
        ws.click(self.panels.item(self.panel, "Drawings"))
        self.assertSensitive({EDIT: False})


class NewFolder(_PanelTest):
    def test_create_a_folder_and_rename_it(self):
        ws, panels, panel = self.ws, self.panels, self.panel
        panels.wait_items(panel, ORDER_ITEMS)
        ws.press(self.button("Create a New Folder"))
        wait_until(lambda: os.path.isdir(os.path.join(self.folder, "New Folder")), what="the folder on disk")
        # Its name is open for editing: typing replaces it.
        panels.item(panel, "New Folder")
        ws.focus_window()
        ws.type_text("Invoices 2026")
        ws.key("Return")
        panels.wait_items(panel, ORDER_ITEMS + ["Invoices 2026"])
        self.assertTrue(os.path.isdir(os.path.join(self.folder, "Invoices 2026")))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "New Folder")))


class DeleteToTrash(_PanelTest):
    def test_each_way_of_deleting_moves_the_file_to_the_trash(self):
        ws, panels, panel = self.ws, self.panels, self.panel
        ways = [("toolbar button", "Notes.txt", lambda: ws.press(self.button(DELETE))),
                ("Delete label", "Parts list.csv", lambda: ws.press(ws.find("link", "Delete", self.window))),
                ("Delete key", "Order 1234.rtf", lambda: (ws.focus_window(), ws.key("Delete")))]
        remaining = list(ORDER_ITEMS)
        for way, name, act in ways:
            with self.subTest(way=way):
                self.select(name)
                self.wait_file_label(name)
                act()
                question = ws.find("label", 'Move "%s" to the Trash?' % name, ws.app, depth=6)
                ws.press(ws.find("push button", "Move to Trash", ws.window_of(question)))
                remaining.remove(name)
                panels.wait_items(panel, remaining)
                self.assertFalse(os.path.exists(os.path.join(self.folder, name)))
                self.assertTrue(os.path.isfile(os.path.join(ws.trash_files, name)), os.listdir(ws.trash_files)
                                if os.path.isdir(ws.trash_files) else "no trash folder")


class LinkLeadingOutside(_PanelTest):
    """A link in the record to its parent folder: the workspace root, with
    the other records in it, must never show inside the Order panel."""

    def prepare(self, workspace_root):
        os.symlink("..", os.path.join(workspace_root, "Order 1234", "up"))

    def test_no_way_of_entering_the_link_leaves_the_record(self):
        ws, panels, panel = self.ws, self.panels, self.panel
        items = ORDER_ITEMS + ["up"]
        panels.wait_items(panel, items)
        leads = '"up" leads outside this record, to %s' % os.path.realpath(self.ws.workspace)
        ways = [("double click", lambda: ws.click(panels.item(panel, "up"), double=True)),
                ("Open button", lambda: (self.select("up"), ws.press(self.button(OPEN)))),
                ("Enter key", lambda: (self.select("up"), ws.focus_window(), ws.key("Return")))]
        for way, act in ways:
            with self.subTest(way=way):
                # Entering a folder of the record takes the last notice away.
                ws.click(panels.item(panel, "Drawings"), double=True)
                panels.wait_path_bar(panel, below("Order 1234", "Drawings"))
                ws.press(self.button("Parent Folder"))
                panels.wait_path_bar(panel, at_root())
                wait_until(lambda: not ws.find_all_now("label", leads, panel, showing=True),
                           what="the notice to go")
                act()
                ws.find("label", leads, panel, showing=True)
                panels.wait_path_bar(panel, at_root())
                panels.wait_items(panel, items)
        self.assertEqual(ws.opened(), [], "a folder is not handed to xdg-open")
        self.assertClosesCleanly()


class RecordFolderChangedOutside(_PanelTest):
    def test_renamed_is_followed_and_removed_is_said_gone(self):
        ws, panels = self.ws, self.panels
        panels.wait_items(self.panel, ORDER_ITEMS)
        renamed = self.folder + " (closed)"
        os.rename(self.folder, renamed)
        (panel,) = panels.wait_titles(["Order 1234 (closed)"])
        panels.wait_path_bar(panel, [("label", "Documents in"), ("label", "Order 1234 (closed)")])
        panels.wait_items(panel, ORDER_ITEMS)

        shutil.rmtree(renamed)
        gone = '"Order 1234 (closed)" is gone: it was moved or deleted.'
        ws.find("label", gone, panel, showing=True)
        # F5 and New Folder leave it said, and make nothing in its place.
        ws.click(panels.view(panel))
        ws.key("F5")
        ws.press(self.button("Create a New Folder"))
        ws.find("label", gone, panel, showing=True)
        panels.wait_titles(["Order 1234 (closed)"])
        self.assertFalse(os.path.exists(renamed))
        self.assertFalse(os.path.exists(self.folder))
        self.assertClosesCleanly()


if __name__ == "__main__":
    unittest.main()


class ScreenReaderReach(_PanelTest):
    """What a screen reader finds: an item's context menu with its entries,
    which it can press, and nothing of the folder tree while it is hidden."""

    def test_an_item_context_menu_is_read_and_its_entry_pressed(self):
        if shutil.which("xclip") is None:
            self.skipTest("xclip is not installed (scripts/ensure-packages.sh installs it)")
        ws, panels, panel = self.ws, self.panels, self.panel
        panels.wait_items(panel, ORDER_ITEMS)
        self.select("Notes.txt")
        self.wait_file_label("Notes.txt")
        x, y, w, h = ws.extents(panels.item(panel, "Notes.txt"))
        ws.click_at(x + w // 2, y + h // 2, button=3)

        menu = ws.popup_menu()
        entries = ws.menu_entries(menu)
        self.assertIn("Copy", entries)
        self.assertTrue(all(entries), "every entry has a name: %r" % entries)
        ws.choose_menu_entry("Copy")
        expected = "file://" + urllib.parse.quote(os.path.join(self.folder, "Notes.txt"))
        self.wait_clipboard([expected])
        self.assertClosesCleanly()

    def test_the_hidden_folder_tree_shows_no_cells(self):
        ws = self.ws
        self.panels.wait_items(self.panel, ORDER_ITEMS)
        tree = ws.find("tree", "Folders", self.panel)
        self.assertFalse(ws.is_showing(tree))
        cells = [c for c in tree if c is not None and c.getRole() in
                 (ws.role("table cell"), ws.role("tree item"))]
        self.assertTrue(cells, "the tree holds the record's folders")
        states = ws.pyatspi
        shown = [(c.name, ws.extents(c)) for c in cells
                 if c.getState().contains(states.STATE_SHOWING) or c.getState().contains(states.STATE_VISIBLE)]
        self.assertEqual(shown, [], "cells of the hidden tree that claim to show")
