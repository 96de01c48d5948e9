"""Document panels as a user opens and closes them from the left column:
each link opens a panel on its record, panels share the host's width, and
closing one gives its width to the others."""
import os
import unittest

from workspace import Panels, ProgramTest, wait_until

HOST_WIDTH = 788  # at the window's initial size


def shares(count):
    """Equal widths, the last panel taking the remainder."""
    w = HOST_WIDTH // count
    return [w] * (count - 1) + [HOST_WIDTH - w * (count - 1)]


class OpenAndClose(ProgramTest):
    def prepare(self, workspace_root):
        # A fifth record, which no link names.
        os.makedirs(os.path.join(workspace_root, "Order 1235"))
        with open(os.path.join(workspace_root, "Order 1235", "Notes.txt"), "w") as f:
            f.write("notes")

    def test_links_open_panels_that_share_the_width_and_closing_gives_it_back(self):
        ws = self.ws
        panels = Panels(ws, self.window)
        (first,) = panels.wait_titles(["Order 1234"])
        self.assertEqual(panels.widths(), shares(1))

        # Each panel browses its own record folder; the estimate link's
        # caption and its panel's title differ by design. The last record
        # has no link: it is typed into the Open record field.
        records = [("Company Marlo", "Company Marlo", "Contacts.csv"),
                   ("Converted Estimate 1842", "Converted Estimate 1843", "Sketch.png"),
                   ("Store", "Store", "Readme.txt"),
                   (None, "Order 1235", "Notes.txt")]
        titles = ["Order 1234"]
        for link, title, sample in records:
            with self.subTest(record=title):
                if link:
                    ws.press(ws.find("link", link, self.window))
                else:
                    ws.focus_window()
                    ws.key("l", ("Control_L",))
                    field = ws.find("text", "Open record", self.window)
                    wait_until(lambda: field.getState().contains(ws.pyatspi.STATE_FOCUSED),
                               what="the focus in the Open record field")
                    ws.type_text("1235")
                    ws.find("list item", "Order 1235", ws.find("list", "Records", self.window, showing=True))
                    ws.key("Return")
                titles.append(title)
                opened = panels.wait_titles(titles)
                panels.item(opened[-1], sample)
                close = ws.find("push button", "Close", opened[-1])
                self.assertEqual(close.description, title)
                self.assertEqual(panels.widths(), shares(len(titles)))

        # A record already open gets the focus, not a second panel.
        ws.press(ws.find("link", "Order 1234", self.window))
        wait_until(lambda: panels.view(first).getState().contains(ws.pyatspi.STATE_FOCUSED),
                   what="the focus in the first panel")
        self.assertEqual(panels.titles(), titles)

        # Close the second panel: the others close up and share its width.
        ws.press(ws.find("push button", "Close", panels.all()[1]))
        del titles[1]
        panels.wait_titles(titles)
        self.assertEqual(panels.widths(), shares(len(titles)))
        # The last panel too: the one before it now takes the remainder.
        ws.press(ws.find("push button", "Close", panels.all()[-1]))
        del titles[-1]
        panels.wait_titles(titles)
        self.assertEqual(panels.widths(), shares(len(titles)))
        self.assertClosesCleanly()


# Hint of each toolbar button and whether it is enabled in a fresh panel
# at its record folder with nothing selected.
TOOLBAR_AT_START = [("Back", False), ("Forward", False), ("Parent Folder", False),
                    ("Create a New Folder", True), ("Add a new File", True),
                    ("Open this File (Read-Only)", False), ("Edit this File (Read-Write)", False),
                    ("Delete the Currently Selected File or Folder", False)]
VIEW_BUTTONS = ["Show Thumbnails", "Show Icons", "Show List", "Show Details"]


class Announcements(ProgramTest):
    """What a screen reader tells of a panel, and the view buttons' states."""

    def test_toolbar_buttons_close_button_and_view_buttons(self):
        ws = self.ws
        panels = Panels(ws, self.window)
        (panel,) = panels.wait_titles(["Order 1234"])
        close = ws.find("push button", "Close", panel)
        self.assertEqual(close.description, "Order 1234")
        self.assertIn("press", [a.lower() for a in ws.action_names(close)])
        for hint, enabled in TOOLBAR_AT_START:
            with self.subTest(button=hint):
                button = ws.find("push button", hint, panel)
                self.assertEqual(ws.is_sensitive(button), enabled)
                if enabled:
                    self.assertIn("press", [a.lower() for a in ws.action_names(button)])
        # Spacers between the groups are no nameless buttons to a reader.
        buttons = ws.find_all_now(["push button", "toggle button", "check box"], None, panel)
        self.assertEqual([b.getRoleName() for b in buttons if not b.name], [])
        self.assertGreaterEqual(len(ws.find_all_now("separator", None, panel)), 4)
        views = [panels.button(panel, hint) for hint in VIEW_BUTTONS]
        # The list starts in the icon view, and its button says so.
        self.assertEqual(panels.view(panel).name, "Icons")
        self.assertEqual([ws.is_pressed(b) for b in views], [hint == "Show Icons" for hint in VIEW_BUTTONS])

        def pressed():
            return [hint for hint, b in zip(VIEW_BUTTONS, views) if ws.is_pressed(b)]
        # Each click of a view leaves exactly its own button down; Thumbnails
        # stays on when clicked twice.
        steps = [("Show Details", ["Show Details"], "Details"),
                 ("Show List", ["Show List"], "List"),
                 ("Show Thumbnails", ["Show Thumbnails"], "Icons"),
                 ("Show Thumbnails", ["Show Thumbnails"], "Icons"),
                 ("Show Icons", ["Show Icons"], "Icons")]
        for hint, down, view in steps:
            ws.click(panels.button(panel, hint))
            wait_until(lambda: pressed() == down and panels.view(panel).name == view,
                       what="%s: %r down and the %s view (%r down, view %r)" %
                       (hint, down, view, pressed(), panels.view(panel).name))
            # Whatever the view, the items carry their names.
            panels.item(panel, "Notes.txt")


if __name__ == "__main__":
    unittest.main()
