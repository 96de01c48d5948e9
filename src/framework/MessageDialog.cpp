/*
 * Sends every warning and confirmation through one presenter that can be replaced. showWarning and
 * askConfirmation each build a MessageRequest with a fixed caption and pass it to show(). show()
 * calls the installed presenter, or a modal QMessageBox when none is installed. The presenter
 * lives in a function-local static, so it exists from its first use, and setMessagePresenter swaps
 * it and returns the old one.
 */
#include "framework/MessageDialog.h"

#include <QApplication>
#include <QMessageBox>

namespace framework {

namespace {

MessageButton defaultPresenter(const MessageRequest& request)
{
    // A request that includes mbYes gets Yes and No; any other request gets OK alone, so mbNo
    // without mbYes still shows an OK box.
    const bool yesNo = request.buttons & mbYes;
    QMessageBox box(request.kind == MessageKind::Warning ? QMessageBox::Warning : QMessageBox::Question,
                    request.caption, request.text, yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
                    request.parent ? request.parent : QApplication::activeWindow());
    box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
    if (yesNo)
        box.setEscapeButton(QMessageBox::No);
    // exec() returns the standard button pressed. Anything other than Yes, including closing with
    // Escape, becomes No in a Yes/No box and OK otherwise.
    const int pressed = box.exec();
    if (pressed == QMessageBox::Yes)
        return mbYes;
    return yesNo ? mbNo : mbOK;
}

MessagePresenter& currentPresenter()
{
    static MessagePresenter presenter;
    return presenter;
}

MessageButton show(const MessageRequest& request)
{
    const MessagePresenter& presenter = currentPresenter();
    return presenter ? presenter(request) : defaultPresenter(request);
}

}  // namespace

MessagePresenter setMessagePresenter(MessagePresenter presenter)
{
    // The old presenter is moved out before the new one goes in, so the caller gets it back. An
    // empty presenter makes show() fall back to the default box.
    MessagePresenter previous = std::move(currentPresenter());
    currentPresenter() = std::move(presenter);
    return previous;
}

MessageButton showWarning(QWidget* parent, const QString& text, int buttons)
{
    return show({parent, MessageKind::Warning, QStringLiteral("Warning"), text, buttons});
}

MessageButton askConfirmation(QWidget* parent, const QString& text)
{
    return show({parent, MessageKind::Confirmation, QStringLiteral("Confirm"), text, mbYes | mbNo});
}

}  // namespace framework
