#pragma once

// What the accessibility layer needs beyond Qt's own interfaces:
//
// - An open popup menu is a child of the application. Qt leaves popup
//   windows out of the application's children, so a reader walking the
//   tree from the application (as AT-SPI clients do) never finds a context
//   menu, although the menu calls the application its parent.
// - A menu entry's press action chooses the entry as Enter on it would: the
//   menu closes and the code that opened it learns the choice. Qt's own
//   press only triggers the action and leaves the menu open, with its exec()
//   still waiting. The choice runs on the next turn of the event loop, so a
//   command that opens a window does not hold the reader's call.
//
// Call once at start-up, before the accessibility bridge asks for the
// application; safe to call again.
namespace framework {

void installAccessibility();

}  // namespace framework
