#pragma once

// What a screen reader is told about a toolbar's buttons. The role follows
// the button's style each time it is asked, because a button is made before
// its style is set: a spacer is a separator (a reader passes over it rather
// than announcing a nameless button), a check button a check box with its
// checked state and a Toggle action, any other a push button with a Press
// action. The name is the hint, the description the tool tip or the
// description set on the button. Not part of the widget kit's API.
// User-interface thread only. Disabled buttons offer no action.

namespace widgets {

// Makes Qt ask for the tool buttons' interfaces here. Safe to call often.
void installToolButtonAccessibility();

}  // namespace widgets
