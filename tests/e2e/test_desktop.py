"""The running program as the desktop meets it: a desktop without the
application's id on the window (X11) ties the window to the installed entry
(data/desktop) by its class, for the entry's name and icon in the task list."""
import configparser
import os
import unittest

from workspace import ProgramTest

ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "desktop",
                     "vantrelfd.desktop")


class WindowClass(ProgramTest):
    def test_window_class_is_the_class_the_entry_names(self):
        entry = configparser.ConfigParser(interpolation=None, delimiters=("=",))
        entry.optionxform = str
        with open(ENTRY, encoding="utf-8") as f:
            entry.read_file(f)
        expected = entry["Desktop Entry"]["StartupWMClass"]
        instance, klass = self.ws.x_window("Form3").get_wm_class()
        # Desktops match either half of WM_CLASS; the entry's own file
        # name is their guess when StartupWMClass is missing.
        self.assertIn(expected, (instance, klass))
        self.assertEqual(expected.lower() + ".desktop", os.path.basename(ENTRY))


if __name__ == "__main__":
    unittest.main()
