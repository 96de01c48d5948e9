"""Installs a build tree twice and checks what the desktop finds there.

    check_install.py BUILD_DIR

Layouts: `cmake --install --prefix TMP` (the program runs from TMP), and a
package build's `DESTDIR=STAGE cmake --install --prefix /usr` (files land in
STAGE, but name /usr). Exits 77 when a validator is missing.
"""

import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

BUILD = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
TOOLS = ("desktop-file-validate", "appstreamcli", "readelf")
PROGRAMS = ("vantrelfd", "vantrel-shell")
ENTRY = "vantrelfd.desktop"
SERVICE = "org.freedesktop.FileManager1"


class Layout:
    """One install: `root` is where the files are, `prefix` what they name."""

    def __init__(self, name, work, staged):
        self.name = name
        if staged:
            self.destdir = os.path.join(work, "stage")
            self.prefix = "/usr"
            self.root = self.destdir + self.prefix
        else:
            self.destdir = None
            self.prefix = os.path.join(work, "prefix")
            self.root = self.prefix

    def install(self, env):
        env = dict(env)
        env.pop("DESTDIR", None)
        if self.destdir:
            env["DESTDIR"] = self.destdir
        done = subprocess.run(["cmake", "--install", BUILD, "--prefix", self.prefix],
                              env=env, capture_output=True, text=True)
        if done.returncode:
            raise AssertionError(f"{self.name}: cmake --install failed:\n{done.stdout}{done.stderr}")

    def path(self, *parts):
        return os.path.join(self.root, *parts)


def read_ini(path):
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    parser.optionxform = str  # keys are case-sensitive
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return parser


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is no PNG")
    return struct.unpack(">II", head[16:24])


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="vantrel-install-")
        home = os.path.join(cls.work, "home")
        cls.env = dict(os.environ, HOME=home,
                       XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                       XDG_STATE_HOME=os.path.join(home, ".local", "state"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"),
                       XDG_RUNTIME_DIR=os.path.join(cls.work, "runtime"))
        os.makedirs(cls.env["XDG_RUNTIME_DIR"], mode=0o700)
        cls.layouts = [Layout("prefix", cls.work, staged=False),
                       Layout("staged", cls.work, staged=True)]
        for layout in cls.layouts:
            layout.install(cls.env)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def run_tool(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True)

    def test_programs_run_from_the_tree(self):
        for layout in self.layouts:
            with self.subTest(layout=layout.name):
                for program in PROGRAMS:
                    path = layout.path("bin", program)
                    self.assertTrue(os.access(path, os.X_OK), path)
                    # A run path into the build tree would load libraries
                    # that are gone once the build is.
                    search = [line for line in self.run_tool("readelf", "-d", path).stdout.split("\n")
                              if "(RPATH)" in line or "(RUNPATH)" in line]
                    self.assertNotIn(BUILD, "\n".join(search), path)
                # The installed tool lists the installed icon folder.
                listing = self.run_tool(layout.path("bin", "vantrel-shell"), "ls",
                                        layout.path("share", "icons", "hicolor", "scalable", "apps"))
                self.assertEqual(listing.returncode, 0, listing.stderr)
                self.assertIn("vantrelfd.svg", listing.stdout.split("\n"))

    def test_desktop_entry(self):
        for layout in self.layouts:
            with self.subTest(layout=layout.name):
                path = layout.path("share", "applications", ENTRY)
                checked = self.run_tool("desktop-file-validate", path)
                report = checked.stdout + checked.stderr
                self.assertEqual(checked.returncode, 0, report)
                # Hints are advice on menu placement; warnings and errors
                # mean a desktop may read the entry wrongly.
                self.assertNotRegex(report, r"(?m)^[^:]*: (error|warning):")
                entry = read_ini(path)
                main = entry["Desktop Entry"]
                commands = [main["Exec"], main["TryExec"]]
                for action in filter(None, main.get("Actions", "").split(";")):
                    commands.append(entry[f"Desktop Action {action}"]["Exec"])
                self.assertIn("vantrelfd --open-record", commands)
                for command in commands:
                    program = command.split()[0]
                    self.assertTrue(os.access(layout.path("bin", program), os.X_OK), command)
                self.assertTrue(self.icon_files(layout, main["Icon"]),
                                f"no icon {main['Icon']} in hicolor")

    def icon_files(self, layout, name):
        hicolor = layout.path("share", "icons", "hicolor")
        found = []
        for size in sorted(os.listdir(hicolor)):
            apps = os.path.join(hicolor, size, "apps")
            for ext in (".svg", ".png"):
                if os.path.isfile(os.path.join(apps, name + ext)):
                    found.append((size, os.path.join(apps, name + ext)))
        return found

    def test_icons(self):
        for layout in self.layouts:
            with self.subTest(layout=layout.name):
                icons = dict(self.icon_files(layout, "vantrelfd"))
                self.assertEqual(ET.parse(icons.pop("scalable")).getroot().tag,
                                 "{http://www.w3.org/2000/svg}svg")
                self.assertIn("48x48", icons)
                # A bitmap in a folder of another size is drawn blurred, or
                # not at all by a theme that trusts the folder.
                for folder, path in icons.items():
                    width, height = png_size(path)
                    self.assertEqual(f"{width}x{height}", folder, path)

    def test_metainfo(self):
        for layout in self.layouts:
            with self.subTest(layout=layout.name):
                folder = layout.path("share", "metainfo")
                files = os.listdir(folder)
                self.assertEqual(len(files), 1, files)
                path = os.path.join(folder, files[0])
                checked = self.run_tool("appstreamcli", "validate", "--no-net", "--explain", path)
                self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
                # The tree check also finds the launchable's desktop file and
                # holds the file's name to the component's id.
                checked = self.run_tool("appstreamcli", "validate-tree", "--no-net", "--explain",
                                        layout.root)
                self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
                component = ET.parse(path).getroot()
                self.assertEqual(component.findtext("launchable[@type='desktop-id']"), ENTRY)
                binaries = [b.text for b in component.iterfind("provides/binary")]
                self.assertIn("vantrelfd", binaries)
                for binary in binaries:
                    self.assertTrue(os.access(layout.path("bin", binary), os.X_OK), binary)
                # Software centres show the newest release as the version a
                # user has: it must be the one the program says it is.
                newest = component.find("releases/release").get("version")
                said = subprocess.run([layout.path("bin", "vantrelfd"), "--version"], capture_output=True,
                                      text=True, env=self.env, timeout=60)
                self.assertEqual(said.returncode, 0, said.stderr)
                self.assertIn(newest, said.stdout.split())

    def test_activation_file_names_the_installed_program(self):
        for layout in self.layouts:
            with self.subTest(layout=layout.name):
                path = layout.path("share", "dbus-1", "services", SERVICE + ".service")
                service = read_ini(path)["D-BUS Service"]
                self.assertEqual(service["Name"], SERVICE)
                # The bus runs the program by this path: the prefix, never
                # the staging folder or the build's default prefix.
                self.assertEqual(service["Exec"], os.path.join(layout.prefix, "bin", "vantrelfd"))
                self.assertTrue(os.access(layout.path("bin", "vantrelfd"), os.X_OK))


if __name__ == "__main__":
    if not BUILD:
        sys.exit("usage: check_install.py BUILD_DIR")
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        print("skipped: missing " + ", ".join(missing) + " (scripts/ensure-packages.sh installs them)")
        sys.exit(77)
    unittest.main(verbosity=2)
