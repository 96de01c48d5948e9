#pragma once

#include <QApplication>

namespace framework {

// The program's application object. Its notify() is the last line of
// defence: an exception that escapes an event handler is shown in the error
// box and the event counts as not handled, so the program goes on. Handlers
// should still guard their own bodies (framework::guarded); this catches
// what they miss.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace framework
