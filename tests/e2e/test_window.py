"""The workspace window as a screen reader user meets it before opening
anything: the left column's links, actions and info labels, closing, and
the error box when no workspace can be found."""
import unittest

from workspace import ProgramTest, Workspace, missing_prerequisites, wait_until

RECORD_LINKS = ["Order 1234", "Company Marlo", "Converted Estimate 1842", "Store"]
# Caption and whether it is enabled before any panel has had the focus.
ACTIONS_AT_START = [("Open (Read-Only)", False), ("Edit", False), ("Add ...", True),
                    ("Delete", False), ("Copy", False), ("Paste", False)]


class LeftColumn(unittest.TestCase):
    """Read-only checks that share one program run."""

    @classmethod
    def setUpClass(cls):
        missing = missing_prerequisites()
        if missing:
            raise unittest.SkipTest(missing)
        cls.ws = Workspace().start()
        cls.window = cls.ws.window()

    @classmethod
    def tearDownClass(cls):
        cls.ws.cleanup()

    def test_record_links_are_links_with_a_click_action(self):
        links = [self.ws.find("link", name, self.window) for name in RECORD_LINKS]
        for link in links:
            with self.subTest(link=link.name):
                self.assertTrue(self.ws.is_sensitive(link))
                self.assertTrue(self.ws.is_showing(link))
                self.assertTrue(set(a.lower() for a in self.ws.action_names(link)) & set(self.ws.CLICK_ACTIONS),
                                self.ws.action_names(link))
        # In the order of the box, top to bottom.
        tops = [self.ws.extents(link)[1] for link in links]
        self.assertEqual(tops, sorted(tops))

    def test_action_labels_are_links_enabled_as_designed(self):
        # A disabled action offers nothing to press, as it ignores clicks.
        for caption, enabled in ACTIONS_AT_START:
            with self.subTest(action=caption):
                label = self.ws.find("link", caption, self.window)
                self.assertEqual(self.ws.is_sensitive(label), enabled)
                clicks = [a for a in self.ws.action_names(label) if a.lower() in self.ws.CLICK_ACTIONS]
                self.assertEqual(bool(clicks), enabled, self.ws.action_names(label))

    def test_selected_file_info_shows_its_bare_captions(self):
        for caption in ("Path: ", "File: ", "Size: "):
            with self.subTest(label=caption):
                label = self.ws.find("label", caption, self.window)
                self.assertTrue(self.ws.is_showing(label))


class Closing(ProgramTest):
    def test_wm_delete_window_ends_the_program_with_code_0(self):
        self.ws.x_window("Form3")
        self.assertClosesCleanly()


class MissingWorkspace(ProgramTest):
    """Neither the program folder nor the desktop holds "VantrelFD"."""

    def setUp(self):
        # The error box comes before the window: wait for it, not the window.
        self.ws = Workspace(sample=False)
        self.addCleanup(self.ws.cleanup)
        self.ws.start()

    def test_the_error_box_comes_first_then_an_empty_window_that_closes_cleanly(self):
        ws = self.ws
        box = ws.find(["alert", "dialog"], None, ws.app, timeout=20, depth=1)
        expected = "Unable to locate VantrelFD folder on Desktop or in Application Path."
        texts = [acc.name for acc in ws.find_all_now(["label", "static"], None, box)]
        self.assertIn(expected, texts)
        self.assertEqual(ws.find_all_now(name="Form3", within=ws.app, depth=1, showing=True), [])

        ws.press(ws.find("push button", "OK", box))
        window = ws.window(timeout=20)
        # The links still work as links; no panel is open.
        ws.find("link", "Order 1234", window)
        self.assertEqual(ws.find_all_now(["push button"], "Close", window), [])
        wait_until(lambda: not ws.find_all_now(["alert", "dialog"], None, ws.app, showing=True, depth=1),
                   what="the error box to go")
        self.assertClosesCleanly()


if __name__ == "__main__":
    unittest.main()
