#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace framework {

// The application's error box: what the user sees when an operation fails
// with an exception nobody caught. The message is shown followed by a full
// stop, with an error icon and an OK button, and the program goes on.

// Shows the finished text (full stop included). Tests replace it to see
// what would have been shown without a modal box.
using ErrorPresenter = std::function<void(const QString& text)>;

// Installs a presenter; an empty one restores the default box. Returns the
// one that was installed before.
ErrorPresenter setErrorPresenter(ErrorPresenter presenter);

// The text of the box for a message: the message followed by a full stop,
// unless it already ends in one.
QString errorBoxText(const QString& message);

// Shows a message in the error box.
void showErrorBox(const QString& message);

// Shows the exception being handled (call it inside a catch block).
void showCurrentException() noexcept;

// Runs f; an exception it throws is shown in the error box instead of
// crossing into Qt. Every entry from Qt (slot, event handler, timer, queued
// call) runs its body through this. Returns whether f finished normally.
template <class F>
bool guarded(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        showCurrentException();
        return false;
    }
}

}  // namespace framework
