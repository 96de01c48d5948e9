// The background picture of TZavShellList and the history keys. The
// picture is painted from memory under the items; it is never written to a
// file (a predictable name in a shared temporary folder could be taken
// over by another user).
#include "controls/list/ShellList.h"

#include "framework/ErrorBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace controls {

using namespace shell;

void TZavShellList::SetBackgroundImage(const QImage& image)
{
    m_backgroundImage = image;
    ApplyBackgroundImage();
}

void TZavShellList::SetBackgroundImageStyle(TZavBackgroundImageStyle style)
{
    m_backgroundStyle = style;
    ApplyBackgroundImage();
}

void TZavShellList::ApplyBackgroundImage()
{
    if (QAbstractItemView* view = currentView())
        view->viewport()->update();
}

void TZavShellList::PaintBackground(QWidget* viewport)
{
    if (m_backgroundImage.isNull() || m_backgroundImage.width() <= 0)
        return;
    QPainter painter(viewport);
    const QRect area = viewport->rect();
    switch (m_backgroundStyle) {
    case bisLeftTop:
        painter.drawImage(QPoint(0, 0), m_backgroundImage);
        break;
    case bisRightBottom:
        painter.drawImage(area.bottomRight() - QPoint(m_backgroundImage.width(), m_backgroundImage.height()) +
                              QPoint(1, 1),
                          m_backgroundImage);
        break;
    case bisTiled:
        painter.drawTiledPixmap(area, QPixmap::fromImage(m_backgroundImage));
        break;
    }
}

bool TZavShellList::eventFilter(QObject* watched, QEvent* event)
{
    bool handled = false;
    framework::guarded([&] { handled = CommandEvent(watched, event); });
    if (handled)
        return true;
    framework::guarded([&] {
        auto* viewport = qobject_cast<QWidget*>(watched);
        if (!viewport || !qobject_cast<QAbstractItemView*>(viewport->parentWidget()))
            return;
        switch (event->type()) {
        case QEvent::Paint:
            // Qt has filled the background already; the items come after.
            PaintBackground(viewport);
            break;
        case QEvent::MouseButtonPress: {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            if (button == Qt::BackButton || button == Qt::ForwardButton) {
                MoveInHistory(button == Qt::BackButton ? -1 : 1);
                handled = true;
            }
            break;
        }
        default:
            break;
        }
    });
    return handled || TZavBaseShellListView::eventFilter(watched, event);
}

}  // namespace controls
