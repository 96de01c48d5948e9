/*
 * A QTabBar with tabs sized to their captions, a base line, scroll buttons when crowded, and focus
 * by Tab only.
 */
#include "widgets/VtTabStrip.h"

namespace widgets {

TVtTabStrip::TVtTabStrip(QWidget* parent) : QTabBar(parent)
{
    setExpanding(false);
    setDrawBase(true);
    setUsesScrollButtons(true);
    setFocusPolicy(Qt::TabFocus);
}

void TVtTabStrip::setTabs(const QStringList& captions)
{
    while (count() > 0)
        removeTab(0);
    for (const QString& caption : captions)
        addTab(caption);
}

}  // namespace widgets
