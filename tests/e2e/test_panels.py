"""Document panels as a user opens and closes them from the left column:
each link opens a panel on its record, panels share the host's width, and
closing one gives its width to the others."""
import unittest

from workspace import Panels, ProgramTest

HOST_WIDTH = 788  # at the window's initial size


def shares(count):
    """Equal widths, the last panel taking the remainder."""
    w = HOST_WIDTH // count
    return [w] * (count - 1) + [HOST_WIDTH - w * (count - 1)]


class OpenAndClose(ProgramTest):
    def test_links_open_panels_that_share_the_width_and_closing_gives_it_back(self):
        ws = self.ws
        panels = Panels(ws, self.window)
        panels.wait_titles(["Order 1234"])
        self.assertEqual(panels.widths(), shares(1))

        # Each panel browses its own record folder; the estimate link's
        # caption and its panel's title differ by design.
        records = [("Company Marlo", "Company Marlo", "Contacts.csv"),
                   ("Converted Estimate 1842", "Converted Estimate 1843", "Sketch.png"),
                   ("Store", "Store", "Readme.txt"),
                   ("Order 1234", "Order 1234", "Notes.txt")]
        titles = ["Order 1234"]
        for link, title, sample in records:
            with self.subTest(link=link):
                ws.press(ws.find("link", link, self.window))
                titles.append(title)
                opened = panels.wait_titles(titles)
                panels.item(opened[-1], sample)
                close = ws.find("push button", "Close", opened[-1])
                self.assertEqual(close.description, title)
                self.assertEqual(panels.widths(), shares(len(titles)))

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


if __name__ == "__main__":
    unittest.main()
