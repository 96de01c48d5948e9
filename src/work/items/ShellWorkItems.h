#pragma once

// The shell work items and the interfaces through which their results reach
// the controls, for a control that uses several of them.

#include "work/items/ShellWorkItemsCheckBox.h"
#include "work/items/ShellWorkItemsFolderSize.h"
#include "work/items/ShellWorkItemsIcon.h"
#include "work/items/ShellWorkItemsThumbnail.h"
#include "work/items/ShellWorkItemsViewers.h"
