#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

namespace framework {

// The private window messages of the components keep their numbers: each is
// a Qt event whose type is the message number itself.
inline constexpr int WM_USER = 1024;
// Asks the workspace window to free a closed document panel (wParam or
// object(): the panel).
inline constexpr int WM_RELEASEPANEL = WM_USER + 1;  // 1025
// Carries a shell change report to a change notifier's receiver.
inline constexpr int WM_SHELL_CHANGE = 2011;
// A device change, re-posted so it is handled outside the broadcast.
inline constexpr int WM_DEFERRED_DEVICECHANGE = WM_USER + 100;  // 1124
// A watched folder changed (posted by a change-handler thread).
inline constexpr int WM_FOLDER_CHANGED = WM_USER + 101;  // 1125
// Start editing the name of the folder just created.
inline constexpr int WM_EDIT_NEW_FOLDER = WM_USER + 102;  // 1126
// Fill the control if it is still empty.
inline constexpr int WM_AUTO_FILL = WM_USER + 103;  // 1127

// One private message: its number, the two message parameters, and an
// optional object reference that is cleared if the object is destroyed
// before the message is handled (safer than a pointer in wParam).
class MessageEvent : public QEvent {
public:
    explicit MessageEvent(int message, quintptr wParam = 0, qintptr lParam = 0,
                          QObject* object = nullptr);

    int message() const { return int(type()); }
    quintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }
    QObject* object() const { return m_object.data(); }

    // The event type of a message number (reserved with Qt on first use).
    static QEvent::Type typeOf(int message);
    // The message event behind a Qt event of the given number, or null.
    static const MessageEvent* as(const QEvent* event, int message);

private:
    quintptr m_wParam;
    qintptr m_lParam;
    QPointer<QObject> m_object;
};

// Queues a message for the receiver's thread and event loop, like posting a
// window message: it is handled later, never inside the caller.
void postMessage(QObject* receiver, int message, quintptr wParam = 0, qintptr lParam = 0,
                 QObject* object = nullptr);

}  // namespace framework
