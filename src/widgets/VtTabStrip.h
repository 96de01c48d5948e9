#pragma once

#include <QStringList>
#include <QTabBar>

namespace widgets {

// The widget kit's tab strip: a row of tabs without pages. Clicking a tab
// only moves the highlight; what a tab stands for is up to its owner.
class TVtTabStrip : public QTabBar {
    Q_OBJECT
public:
    explicit TVtTabStrip(QWidget* parent = nullptr);
    void setTabs(const QStringList& captions);
};

}  // namespace widgets
