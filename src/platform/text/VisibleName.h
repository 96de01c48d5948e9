#pragma once

#include <QString>

namespace platform {

// A name as a person can tell it apart on the screen. Linux names are bytes:
// a line break, a tab, any other control character or a byte that is no
// valid UTF-8 (kept by the file-name codec as U+DC00 + byte) would be drawn
// as nothing or as U+FFFD, so "new\nline.txt" would look like
// "newline.txt". They are written "\n", "\t" and "\xNN" (C1 controls
// "\u0085"); everything else, a backslash included, stays as it is
// (docs/platform.md, "Names on the screen"). Only for showing: every
// operation keeps the name's own text.
QString visibleName(const QString& name);

}  // namespace platform
