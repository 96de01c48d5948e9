#include "framework/ErrorBox.h"

#include "framework/Exceptions.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <new>

namespace framework {

namespace {

void defaultPresenter(const QString& text)
{
    // Without a widget application (a tool run without a display) the text
    // goes to standard error, where the user will see it.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

ErrorPresenter& currentPresenter()
{
    static ErrorPresenter presenter;
    return presenter;
}

QString messageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace

ErrorPresenter setErrorPresenter(ErrorPresenter presenter)
{
    ErrorPresenter previous = std::move(currentPresenter());
    currentPresenter() = std::move(presenter);
    return previous;
}

QString errorBoxText(const QString& message)
{
    if (message.isEmpty() || message.endsWith(QLatin1Char('.')))
        return message;
    return message + QLatin1Char('.');
}

void showErrorBox(const QString& message)
{
    const QString text = errorBoxText(message);
    if (const ErrorPresenter& presenter = currentPresenter())
        presenter(text);
    else
        defaultPresenter(text);
}

void showCurrentException() noexcept
{
    const std::exception_ptr error = std::current_exception();
    if (!error)
        return;
    try {
        showErrorBox(messageOf(error));
    } catch (...) {
        // The box itself failed (out of memory, a throwing presenter): there is
        // nowhere left to report to, and throwing on would cross into Qt.
        std::fputs("An error occurred and could not be shown.\n", stderr);
    }
}

}  // namespace framework
