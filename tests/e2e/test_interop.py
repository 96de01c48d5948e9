"""What the program shares with the rest of the desktop: thumbnails in the
freedesktop cache that other programs read and write, and files on the
clipboard in the formats other file managers use."""
import hashlib
import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import urllib.parse
import zlib

from workspace import Panels, ProgramTest, bin_dir, wait_until, xclip


# ---- PNG text chunks, read and written as any program of the desktop does

def png_chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, chunks = 8, []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.append((kind, data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    return chunks


def png_texts(path):
    """The text chunks, whichever of the three kinds a writer chose."""
    with open(path, "rb") as f:
        chunks = png_chunks(f.read())
    texts = {}
    for kind, body in chunks:
        if kind == b"tEXt":
            key, value = body.split(b"\0", 1)
        elif kind == b"zTXt":
            key, rest = body.split(b"\0", 1)
            value = zlib.decompress(rest[1:])
        elif kind == b"iTXt":
            key, rest = body.split(b"\0", 1)
            compressed, rest = rest[0], rest[2:]
            _language, _translated, value = rest.split(b"\0", 2)
            if compressed:
                value = zlib.decompress(value)
        else:
            continue
        texts[key] = value
    return texts


def png_size(path):
    with open(path, "rb") as f:
        chunks = png_chunks(f.read())
    return struct.unpack(">II", chunks[0][1][:8])


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def write_png(path, width, height, texts):
    """A grey image with the given text chunks, as another program writes it."""
    raw = b"".join(b"\0" + b"\x80\x80\x80" * width for _ in range(height))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    for key, value in texts.items():
        data += chunk(b"tEXt", key + b"\0" + value)
    data += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


class ThumbnailCacheSharedWithOtherPrograms(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vantrel-thumbs-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.cache = os.path.join(self.root, "cache")
        self.image = os.path.join(self.root, "photos", "Storefront.jpg")
        os.makedirs(os.path.dirname(self.image))
        shutil.copy(os.path.join(bin_dir(), "VantrelFD", "Store", "Storefront.jpg"), self.image)
        # The cache leaves out files changed in the last seconds.
        self.mtime = int(time.time()) - 3600
        os.utime(self.image, (self.mtime, self.mtime))
        self.uri = "file://" + urllib.parse.quote(self.image)
        self.cached = os.path.join(self.cache, "thumbnails", "normal",
                                   hashlib.md5(self.uri.encode()).hexdigest() + ".png")

    def thumb(self):
        out = os.path.join(self.root, "out.png")
        env = dict(os.environ, XDG_CACHE_HOME=self.cache, HOME=self.root, QT_QPA_PLATFORM="offscreen")
        result = subprocess.run([os.path.join(bin_dir(), "vantrel-shell"), "thumb", self.image, out, "128"],
                                env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return out

    def test_ours_follow_the_standard_and_a_stale_one_is_made_again(self):
        self.thumb()
        self.assertTrue(os.path.exists(self.cached), "no thumbnail at the standard's name")
        texts = png_texts(self.cached)
        self.assertEqual(texts[b"Thumb::URI"].decode(), self.uri)
        self.assertEqual(int(texts[b"Thumb::MTime"]), self.mtime)
        self.assertLessEqual(max(png_size(self.cached)), 128)

        # Planted with a wrong date: it is stale and made again.
        write_png(self.cached, 20, 10, {b"Thumb::URI": self.uri.encode(), b"Thumb::MTime": b"12345"})
        self.thumb()
        self.assertEqual(int(png_texts(self.cached)[b"Thumb::MTime"]), self.mtime)
        self.assertNotEqual(png_size(self.cached), (20, 10))

    def test_one_another_program_made_is_used(self):
        os.makedirs(os.path.dirname(self.cached))
        write_png(self.cached, 100, 50, {b"Thumb::URI": self.uri.encode(),
                                         b"Thumb::MTime": str(self.mtime).encode()})
        self.assertEqual(png_size(self.thumb()), (100, 50))


class ClipboardWithOtherFileManagers(ProgramTest):
    """Files put on the clipboard by another file manager (xclip standing in
    for it) are pasted into a list; files copied in a list are read back in
    the formats the others read."""

    def setUp(self):
        if shutil.which("xclip") is None:
            self.skipTest("xclip is not installed (scripts/ensure-packages.sh installs it)")
        super().setUp()
        self.panels = Panels(self.ws, self.window)
        (self.panel,) = self.panels.wait_titles(["Order 1234"])
        self.folder = os.path.join(self.ws.workspace, "Order 1234")

    def xclip(self, *arguments, data=None):
        return xclip(*arguments, data=data)

    def test_paste_what_another_file_manager_copied_and_copy_for_it(self):
        ws = self.ws
        outside = os.path.join(self.ws.root, "from elsewhere.txt")
        with open(outside, "w") as f:
            f.write("copied in another file manager")
        uri = "file://" + urllib.parse.quote(outside)
        # xclip keeps serving the selection from the background.
        self.xclip("-t", "x-special/gnome-copied-files", "-i", data=("copy\n" + uri).encode())

        ws.click(self.panels.item(self.panel, "Notes.txt"))
        ws.key("v", ("Control_L",))
        self.panels.item(self.panel, "from elsewhere.txt")
        self.assertTrue(os.path.exists(outside), "a copy leaves the original")
        with open(os.path.join(self.folder, "from elsewhere.txt")) as f:
            self.assertEqual(f.read(), "copied in another file manager")

        ws.click(self.panels.item(self.panel, "Parts list.csv"))
        ws.key("c", ("Control_L",))
        expected = "file://" + urllib.parse.quote(os.path.join(self.folder, "Parts list.csv"))
        wait_until(lambda: expected in self.xclip("-o", "-t", "text/uri-list").stdout.decode(errors="replace"),
                   what="the copied file in the clipboard's uri-list")
        gnome = self.xclip("-o", "-t", "x-special/gnome-copied-files").stdout.decode(errors="replace")
        self.assertEqual(gnome.splitlines()[:2], ["copy", expected])
        self.assertClosesCleanly()
