"""The commands of a panel's item menu and keys as a user reaches them:
Properties (Alt+Enter) with a folder's counted size, Open on a folder from
the context menu, and Open With listing an application installed for the
document's type. Menus open with the Menu key and are read and pressed
through the accessibility tree, as a screen reader does; a submenu is
entered with the arrows, as a keyboard user does. What they did is read
through the accessibility tree and the files."""
import os
import re
import textwrap

from test_browsing import _PanelTest, below
from workspace import Panels, Workspace, wait_until

TITLE = "Form3"


class _CommandTest(_PanelTest):
    def select(self, name):
        super().select(name)
        self.ws.focus_window(TITLE)

    def shown_windows(self):
        """The program's mapped X windows (a menu is one of its own)."""
        from Xlib import X
        d = self.ws.desktop.x()
        pid_atom = d.intern_atom("_NET_WM_PID")
        count = 0
        for w in d.screen().root.query_tree().children:
            if w.get_attributes().map_state != X.IsViewable:
                continue
            pid = w.get_full_property(pid_atom, X.AnyPropertyType)
            if pid is not None and pid.value[0] == self.ws.process.pid:
                count += 1
        return count

    def menu(self, *keys):
        """Opens the selection's context menu with the Menu key, then
        presses the keys in it; each key waits for the menu (or submenu)
        it belongs to, so none goes to the list instead."""
        before = self.shown_windows()
        self.ws.key("Menu")
        wait_until(lambda: self.shown_windows() > before, what="the context menu to open")
        for key in keys:
            shown = self.shown_windows()
            self.ws.key(key)
            if key == "Right":
                wait_until(lambda: self.shown_windows() > shown, what="the submenu to open")


class PropertiesOfAFolder(_CommandTest):
    def test_alt_enter_shows_the_folders_counted_size(self):
        ws = self.ws
        drawings = os.path.join(self.folder, "Drawings")
        total = files = folders = 0
        for here, dirs, names in os.walk(drawings):
            folders += len(dirs)
            for name in names:
                files += 1
                total += os.lstat(os.path.join(here, name)).st_size
        self.select("Drawings")
        ws.key("Return", ("Alt_L",))
        window = ws.find("dialog", "Drawings Properties")

        def size_label():
            for label in ws.find_all_now("label", within=window):
                match = re.search(r"\(([\d,.\s\u00a0\u202f]+) bytes\)$", label.name or "")
                if match:
                    return int(re.sub(r"\D", "", match.group(1)))
            return None
        try:
            wait_until(lambda: size_label() == total, what="the size %d bytes" % total)
        except AssertionError as error:
            self.fail("%s; the window says %r" % (error, size_label()))
        def counted(n, one):
            return "%d %s" % (n, one if n == 1 else one + "s")
        ws.find("label", "%s, %s" % (counted(files, "file"), counted(folders, "folder")), window)


class OpenFolderFromTheMenu(_CommandTest):
    def test_open_in_the_context_menu_enters_the_folder(self):
        # For a folder the panel's document entries are hidden: the shell's
        # Open is the first entry.
        self.select("Drawings")
        self.ws.key("Menu")
        self.ws.choose_menu_entry("Open")
        self.panels.wait_path_bar(self.panel, below("Order 1234", "Drawings"))
        self.assertEqual(self.ws.opened(), [], "a folder is entered, not handed to xdg-open")


class OpenWithAnInstalledApplication(_CommandTest):
    def setUp(self):
        # The entry must be in place before the program first asks GIO.
        ws = Workspace(sample=self.sample, prepare=self.prepare, prefix=self.prefix)
        self.addCleanup(ws.cleanup)
        self.record = os.path.join(ws.root, "started-with.txt")
        script = os.path.join(ws.root, "test-editor.sh")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" > "%s.part" && mv "%s.part" "%s"\n'
                    % (self.record, self.record, self.record))
        os.chmod(script, 0o755)
        applications = os.path.join(ws.data_home, "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "vantrel-test-editor.desktop"), "w") as f:
            f.write(textwrap.dedent("""\
                [Desktop Entry]
                Type=Application
                Name=Vantrel Test Editor
                MimeType=text/plain;
                Exec=%s --edit %%f
                """ % script))
        with open(os.path.join(ws.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/plain=vantrel-test-editor.desktop\n")
        self.ws = ws
        ws.start()
        self.window = ws.window()
        self.panels = Panels(ws, self.window)
        (self.panel,) = self.panels.wait_titles(["Order 1234"])
        self.folder = os.path.join(ws.workspace, "Order 1234")

    def test_the_types_default_application_is_listed_first_and_opens_the_document(self):
        ws = self.ws
        self.select("Notes.txt")
        # Open (Read-Only), Edit, Open, then "Open With", and Right into its
        # submenu, as a keyboard user goes.
        self.menu("Down", "Down", "Down", "Down", "Right")

        def submenu():
            for shown in ws.find_all_now(["popup menu", "menu"], within=ws.app, showing=True, depth=1):
                if any(name.startswith("Vantrel Test Editor") for name in ws.menu_entries(shown)):
                    return shown
            return None
        listed = wait_until(submenu, what="Open With's submenu with the installed application")
        first = ws.menu_entries(listed)[0]
        self.assertEqual(first, "Vantrel Test Editor (default)", "the type's default comes first")
        ws.press(ws.find(list(ws.MENU_ENTRY_ROLES), first, listed, depth=1))
        wait_until(lambda: os.path.exists(self.record), what="the test editor to start")
        with open(self.record) as f:
            self.assertEqual(f.read().splitlines(), ["--edit", os.path.join(self.folder, "Notes.txt")])
        self.assertEqual(self.ws.opened(), [], "Open With starts the chosen application, not xdg-open")
