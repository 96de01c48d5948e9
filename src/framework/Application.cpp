/*
 * Runs every event dispatch through guarded, so an escaping exception reaches the error box
 * instead of Qt.
 */
#include "framework/Application.h"

#include "framework/Accessibility.h"

#include "framework/ErrorBox.h"

namespace framework {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    installAccessibility();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Stays false when the dispatch throws.
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace framework
