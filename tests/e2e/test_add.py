"""Add as a user meets it: "Add ..." opens the dialog titled "Select File
to Add"; the files named in its name box are copied into the folder the
panel shows and appear in the list; a name already there is asked about
before anything is replaced; Cancel copies nothing; a file that cannot be
read is named, and the others arrive."""
import os

from workspace import Panels, ProgramTest, wait_until

QUESTION_TITLE = "File operation"

TITLE = "Select File to Add"


def outside_of(workspace_root):
    # Beside the program's folder: outside every record.
    return os.path.join(os.path.dirname(os.path.dirname(workspace_root)), "outside")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class _AddTest(ProgramTest):
    def prepare(self, workspace_root):
        outside = outside_of(workspace_root)
        os.makedirs(outside)
        for name, data in (("one.txt", b"1"), ("two.txt", b"22"), ("three.txt", b"333"),
                           ("Notes.txt", b"newer words"), ("0 first.txt", b"first")):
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

    def wait_label_gone(self, prefix):
        wait_until(lambda: not self.ws.find_all_now("label", lambda n: n.startswith(prefix), self.ws.app, depth=6),
                   what="%r to close" % prefix)


class AddFiles(_AddTest):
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
        ws.press(ws.find("push button", "Skip", ws.window_of(question)))
        wait_until(lambda: not ws.find_all_now("label", lambda n: n.startswith('"Notes.txt" already exists'),
                                               ws.app, depth=6), what="the question to close")
        self.assertEqual(read(os.path.join(self.folder, "Notes.txt")), original)
        self.assertEqual(sorted(os.listdir(self.folder)), before)
        self.assertClosesCleanly()


    def test_escape_on_the_clash_question_keeps_the_first_copy(self):
        ws = self.ws
        original = read(os.path.join(self.folder, "Notes.txt"))
        self.open_dialog()
        self.type_into_name_box('"%s" "%s"' % (os.path.join(self.outside, "0 first.txt"),
                                               os.path.join(self.outside, "Notes.txt")))
        ws.key("Return")
        self.wait_closed()
        prefix = '"Notes.txt" already exists'
        ws.find("label", lambda n: n.startswith(prefix), ws.app, depth=6)
        # No progress window covers the question: Escape reaches it.
        ws.focus_window(QUESTION_TITLE)
        ws.key("Escape")
        self.wait_label_gone(prefix)
        self.assertEqual(read(os.path.join(self.folder, "Notes.txt")), original)
        self.assertEqual(read(os.path.join(self.folder, "0 first.txt")), b"first")
        self.panels.item(self.panel, "0 first.txt")
        self.assertClosesCleanly()


class UnreadableFileAmongThree(_AddTest):
    """As a normal user: root's exemption from file permissions is taken
    away from the program, so a file of mode 000 cannot be read."""
    prefix = ("setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--")

    def prepare(self, workspace_root):
        super().prepare(workspace_root)
        os.chmod(os.path.join(outside_of(workspace_root), "two.txt"), 0)

    def test_the_error_names_the_file_and_the_other_two_arrive(self):
        ws = self.ws
        self.open_dialog()
        self.type_into_name_box('"%s" "%s" "%s"' % tuple(os.path.join(self.outside, n)
                                                         for n in ("one.txt", "two.txt", "three.txt")))
        ws.key("Return")
        self.wait_closed()
        unreadable = os.path.join(self.outside, "two.txt")
        error = ws.find("label", lambda n: unreadable in n and "ermission denied" in n, ws.app, depth=6)
        ws.press(ws.find("push button", "Skip", self.ws.window_of(error)))
        summary = ws.find("label", lambda n: n.startswith("1 item could not be copied:"), ws.app, depth=6)
        self.assertIn(unreadable, summary.name)
        self.panels.item(self.panel, "one.txt")
        self.panels.item(self.panel, "three.txt")
        self.assertEqual(read(os.path.join(self.folder, "three.txt")), b"333")
        self.assertFalse(os.path.exists(os.path.join(self.folder, "two.txt")))
        ws.press(ws.find("push button", "OK", self.ws.window_of(summary)))
        # A window a question still blocks does not take a close request.
        self.wait_label_gone("1 item could not be copied:")
        self.assertClosesCleanly()
