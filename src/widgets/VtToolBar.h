#pragma once

#include "framework/ImageList.h"
#include "widgets/VtPanel.h"

#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace widgets {

enum class TVtToolButtonStyle {
    tbsButton,     // a push button
    tbsCheck,      // stays down while checked; any number may be up at once
    tbsSeparator,  // a grooved spacer between groups
};

// One button of a toolbar: a picture from the toolbar's image list by index,
// a hint (its tool tip and the name a screen reader announces), a caption
// (shown only when the toolbar shows captions), the enabled state and the
// down state. A spacer is drawn as a groove and takes no input.
class TVtToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit TVtToolButton(QWidget* parent = nullptr);

    TVtToolButtonStyle style() const { return m_style; }
    void setStyle(TVtToolButtonStyle style);
    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);
    QString hint() const { return m_hint; }
    void setHint(const QString& hint);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool down() const;
    void setDown(bool down);
    // The pictures; the toolbar's list when none is given.
    void setImages(framework::ImageList* images);
    framework::ImageList* images() const;

    // A colour behind the picture (a panel's red close button); invalid for
    // the button face.
    void setColor(const QColor& colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updatePicture();

    TVtToolButtonStyle m_style = TVtToolButtonStyle::tbsButton;
    int m_imageIndex = -1;
    QString m_hint;
    QString m_caption;
    QColor m_color;
    QPointer<framework::ImageList> m_images;
};

// The widget kit's toolbar: a row of tool buttons of one size, left to right
// in the order they were added, with a groove along the top edge. It sizes
// itself to the button height. Buttons that do not fit its width leave the
// row for a "more" button at its right end, whose menu offers them (with
// their enabled and checked states); it takes the keyboard focus by Tab.
class TVtToolBar : public TVtPanel {
    Q_OBJECT
public:
    explicit TVtToolBar(QWidget* parent = nullptr);

    framework::ImageList* images() const { return m_images; }
    void setImages(framework::ImageList* images);
    QSize buttonSize() const { return m_buttonSize; }
    void setButtonSize(const QSize& size);
    bool showCaptions() const { return m_showCaptions; }
    void setShowCaptions(bool on);

    // Appends a button (or a spacer) after the ones already there.
    TVtToolButton* addButton(const QString& name, const QString& hint, int imageIndex, const QString& caption = {},
                             TVtToolButtonStyle style = TVtToolButtonStyle::tbsButton);
    TVtToolButton* addSeparator();
    QList<TVtToolButton*> buttons() const { return m_buttons; }
    // The buttons that did not fit, in order; the "more" button offers them.
    QList<TVtToolButton*> overflowed() const { return m_overflowed; }
    QToolButton* moreButton() const { return m_more; }

    static constexpr int kSeparatorWidth = 8;
    static constexpr int kMoreWidth = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QMargins frameMargins() const override;

private:
    void place(TVtToolButton* button);
    void arrangeOverflow();
    void fillMoreMenu();

    QPointer<framework::ImageList> m_images;
    QSize m_buttonSize{23, 22};
    bool m_showCaptions = false;
    QList<TVtToolButton*> m_buttons;
    QList<TVtToolButton*> m_overflowed;
    QToolButton* m_more = nullptr;
    QMenu* m_moreMenu = nullptr;
};

}  // namespace widgets
