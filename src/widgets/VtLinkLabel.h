#pragma once

#include "widgets/VtLabel.h"

namespace widgets {

// The widget kit's link label: underlined text in the highlight colour on
// the window (base) colour, a hand cursor, and an end ellipsis when it is too
// narrow. A click raises clicked(); the label opens nothing by itself.
class TVtLinkLabel : public TVtLabel {
    Q_OBJECT
public:
    explicit TVtLinkLabel(const QString& caption = {}, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The caption as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace widgets
