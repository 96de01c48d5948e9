#pragma once

#include <QString>

// A column of a list view's details presentation. Plain value; the list
// view keeps the widths the user drags in step with its columns.
namespace framework {

struct ListColumn {
    QString caption;
    int width = 100;
    Qt::Alignment alignment = Qt::AlignLeft;
    // Free for the owner, e.g. which data the column shows.
    int tag = 0;
};

}  // namespace framework
