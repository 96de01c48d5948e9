/*
 * Carries the components' private message numbers as Qt events. Each MessageEvent's type is the
 * message number itself: postMessage queues one for a receiver, and as() recognises it by number
 * where it is handled. The first call to typeOf registers every known number with Qt, once, so
 * registerEventType cannot hand those numbers to any other event type.
 */
#include "framework/MessageEvents.h"

#include <QCoreApplication>

#include <mutex>

namespace framework {

namespace {

// Reserves the known numbers with Qt so that no other user event type can be
// handed the same number by QEvent::registerEventType().
void reserveMessageNumbers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int message : {WM_RELEASEPANEL, WM_SHELL_CHANGE, WM_DEFERRED_DEVICECHANGE,
                            WM_FOLDER_CHANGED, WM_EDIT_NEW_FOLDER, WM_AUTO_FILL})
            QEvent::registerEventType(message);
    });
}

}  // namespace

MessageEvent::MessageEvent(int message, quintptr wParam, qintptr lParam, QObject* object)
    : QEvent(typeOf(message)), m_wParam(wParam), m_lParam(lParam), m_object(object)
{
}

QEvent::Type MessageEvent::typeOf(int message)
{
    reserveMessageNumbers();
    // Only numbers inside Qt's user range are accepted; the check runs in debug builds only.
    Q_ASSERT(message >= QEvent::User && message <= QEvent::MaxUser);
    return QEvent::Type(message);
}

const MessageEvent* MessageEvent::as(const QEvent* event, int message)
{
    // The type comparison rejects other events cheaply. dynamic_cast then rejects an event of
    // another class that happens to use the same number.
    if (!event || int(event->type()) != message)
        return nullptr;
    return dynamic_cast<const MessageEvent*>(event);
}

void postMessage(QObject* receiver, int message, quintptr wParam, qintptr lParam, QObject* object)
{
    QCoreApplication::postEvent(receiver, new MessageEvent(message, wParam, lParam, object));
}

}  // namespace framework
