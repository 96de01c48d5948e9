"""The side column's preview of a selected document, read off the screen:
a PDF of the sample workspace shows its first page there, not its type
icon; a PDF built to take minutes to draw gets its type icon instead."""
import os
import time
import unittest
import zlib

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


def pdf_of_one_huge_path(segments):
    """A one-page PDF whose page is one filled path of `segments` double
    segments: a single drawing operation that takes far longer than the
    thumbnail time limit, in a file of a few kilobytes."""
    content = b"10 10 m\n" + b"590 790 l 10 20 l\n" * segments + b"f\n"
    stream = zlib.compress(content, 9)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 4 0 R >>",
               b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(stream) + stream + b"\nendstream"]
    pdf = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(pdf)
    pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    pdf += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return pdf


def screenshot(ws, acc):
    """(BGRX bytes, width, height) of what the screen shows of `acc`."""
    from Xlib import X
    x, y, width, height = ws.extents(acc)
    root = ws.desktop.x().screen().root
    return root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data, width, height


def drawn_pixels(shot):
    """How many pixels differ from the top-left corner's colour."""
    pixels, width, height = shot
    corner = pixels[0:3]
    return sum(1 for i in range(0, width * height * 4, 4) if pixels[i:i + 3] != corner)


def picture_part(shot, rows=96):
    """The top `rows` of a list cell's screenshot: its picture, without the
    caption below."""
    pixels, width, height = shot
    rows = min(rows, height)
    return pixels[:width * rows * 4], width, rows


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


class HostilePdf(ProgramTest):
    """A PDF whose first page would take a minute to draw costs only its own
    picture: the window keeps answering, the other thumbnails arrive, and
    after the time limit the PDF shows its type icon in the preview and in
    the thumbnail view, as a PDF poppler cannot read at all does."""

    def prepare(self, workspace_root):
        order = os.path.join(workspace_root, "Order 1234")
        with open(os.path.join(order, "Hostile.pdf"), "wb") as f:
            f.write(pdf_of_one_huge_path(300000))
        with open(os.path.join(order, "Damaged.pdf"), "wb") as f:
            f.write(b"%PDF-1.7\n" + b"x" * 3000)
        # Older than the cache's two seconds of grace: the first failure
        # is remembered, as it would be for any file not being written.
        hour_ago = time.time() - 3600
        for name in ("Hostile.pdf", "Damaged.pdf"):
            os.utime(os.path.join(order, name), (hour_ago, hour_ago))

    def test_a_pdf_too_slow_to_draw_gets_its_type_icon(self):
        ws = self.ws
        panels = Panels(ws, self.window)
        (panel,) = panels.wait_titles(["Order 1234"])
        preview = ws.find(None, "Preview", self.window)
        time.sleep(1)
        since = time.monotonic()

        # The damaged PDF first: its icon is what a PDF without a picture
        # shows.
        ws.click(panels.item(panel, "Damaged.pdf"))
        ws.find("label", "File: Damaged.pdf", self.window)
        wait_until(lambda: ws.extents(preview)[2] > 0 and drawn_pixels(screenshot(ws, preview)) > 0, 10,
                   "the damaged PDF's icon in the preview")
        time.sleep(1)
        icon = screenshot(ws, preview)
        # Then a page, which stays in the preview until the next answer.
        ws.click(panels.item(panel, "Crane booking.pdf"))
        ws.find("label", "File: Crane booking.pdf", self.window)
        wait_until(lambda: longest_band_run(*screenshot(ws, preview)) >= 64, 15, "the PDF's first page in the preview")

        # The hostile one is asked for by the preview and, at once, by the
        # thumbnail view.
        ws.click(panels.item(panel, "Hostile.pdf"))
        ws.find("label", "File: Hostile.pdf", self.window)
        ws.click(panels.button(panel, "Show Thumbnails"))
        crane = panels.item(panel, "Crane booking.pdf")
        wait_until(lambda: longest_band_run(*screenshot(ws, crane)) >= 40, 10,
                   "the thumbnail of Crane booking.pdf beside the hostile PDF")

        # Past the 5 s limit, the page in the preview gives way to the icon.
        seen = []

        def icon_shown():
            shot = screenshot(ws, preview)
            seen[:] = [drawn_pixels(shot), longest_band_run(*shot), drawn_pixels(icon)]
            return shot == icon
        try:
            wait_until(icon_shown, 12, "the type icon in the hostile PDF's preview")
        except AssertionError as error:
            raise AssertionError("%s; drawn pixels, band run %r, the icon's drawn pixels %r" % (error, seen[:2], seen[2]))

        # In the thumbnail view both PDFs' cells show the same picture, their
        # type icon (the caption below the picture aside).
        ws.click(crane)
        ws.find("label", "File: Crane booking.pdf", self.window)
        hostile = picture_part(screenshot(ws, panels.item(panel, "Hostile.pdf")))
        damaged = picture_part(screenshot(ws, panels.item(panel, "Damaged.pdf")))
        self.assertGreater(drawn_pixels(hostile), 0, "an empty cell for the hostile PDF")
        self.assertTrue(hostile == damaged, "the hostile PDF's cell is not its type icon")

        stalls = ws.stalls_since(since)
        self.assertFalse(stalls and stalls[0] >= 1000, "stalls: %r" % stalls[:5])
        self.assertClosesCleanly()


if __name__ == "__main__":
    unittest.main()
