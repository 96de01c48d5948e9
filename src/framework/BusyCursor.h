#pragma once

#include <QApplication>

namespace framework {

// The hourglass for the life of the object (or until release). Without a
// widget application (a tool run without a display) it does nothing.
// User-interface thread.
class BusyCursor {
public:
    BusyCursor() : m_active(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor() { release(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    // Back to the cursor before, now.
    void release()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
        m_active = false;
    }

private:
    bool m_active;
};

}  // namespace framework
