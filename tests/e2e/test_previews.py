"""The side column's preview of a selected document, read off the screen:
a PDF of the sample workspace shows its first page there, not its type
icon."""
import unittest

from workspace import Panels, ProgramTest, wait_until

# The letterhead band across the top of the first page of "Crane booking.pdf"
# (data/make_sample_workspace.cpp).
BAND = (0x1F, 0x4E, 0x9A)


def longest_band_run(pixels, width, height):
    """The longest horizontal run of band-coloured pixels in a BGRX image."""
    best = 0
    for y in range(height):
        run = 0
        row = y * width * 4
        for x in range(width):
            b, g, r = pixels[row + 4 * x], pixels[row + 4 * x + 1], pixels[row + 4 * x + 2]
            if abs(r - BAND[0]) <= 24 and abs(g - BAND[1]) <= 24 and abs(b - BAND[2]) <= 24:
                run += 1
                best = max(best, run)
            else:
                run = 0
    return best


class PdfPreview(ProgramTest):
    """Selecting the PDF draws its first page into the preview; a document
    without a picture of its own shows its icon there."""

    def preview_band(self, preview):
        from Xlib import X
        x, y, width, height = self.ws.extents(preview)
        self.assertGreater(width * height, 0, "the preview has no area")
        root = self.ws.desktop.x().screen().root
        shot = root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        return longest_band_run(shot.data, width, height), width

    def test_the_first_page_of_a_pdf_shows_in_the_preview(self):
        ws = self.ws
        panels = Panels(ws, self.window)
        (panel,) = panels.wait_titles(["Order 1234"])
        preview = ws.find(None, "Preview", self.window)

        # RTF has no reader: its icon, far narrower than a page, is drawn.
        ws.click(panels.item(panel, "Order 1234.rtf"))
        ws.find("label", "File: Order 1234.rtf", self.window)
        wait_until(lambda: ws.extents(preview)[2] > 0, 10, "the preview to be shown")
        run, width = self.preview_band(preview)
        self.assertLess(run, 64, "a band of the PDF's colour before the PDF was chosen")

        ws.click(panels.item(panel, "Crane booking.pdf"))
        ws.find("label", "File: Crane booking.pdf", self.window)
        seen = []

        def page_shown():
            run, width = self.preview_band(preview)
            seen[:] = [run, width]
            # The band spans the page: at least half the preview's width
            # for a portrait page in a portrait column, and far more than
            # any icon.
            return run >= 64 and run >= width // 3
        try:
            wait_until(page_shown, 15, "the PDF's first page in the preview")
        except AssertionError as error:
            raise AssertionError("%s; longest band run %r of the preview's width %r" % (error, *seen))
        self.assertClosesCleanly()


if __name__ == "__main__":
    unittest.main()
