#pragma once

namespace widgets {

// Teaches Qt's accessibility layer the widget kit's own controls (a
// clickable label is announced as a link with a press action). Safe to call
// any number of times; the kit's widgets call it when they are made.
void installAccessibleFactory();

}  // namespace widgets
