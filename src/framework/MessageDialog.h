#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace framework {

// The application's question and warning boxes: a caption ("Warning",
// "Confirm"), the text, and OK or Yes/No buttons. They answer with the
// button pressed; closing the box answers No (or OK when that is the only
// button). User-interface thread.

enum class MessageKind { Warning, Confirmation };
enum MessageButton { mbOK = 1, mbYes = 2, mbNo = 4 };

struct MessageRequest {
    QWidget* parent = nullptr;
    MessageKind kind = MessageKind::Warning;
    QString caption;
    QString text;
    int buttons = mbOK;
};

// Shows a box and answers with the button pressed. Tests replace it to
// answer without a modal box.
using MessagePresenter = std::function<MessageButton(const MessageRequest& request)>;
// Installs a presenter; an empty one restores the default box. Returns the
// one that was installed before.
MessagePresenter setMessagePresenter(MessagePresenter presenter);

// A warning with the caption "Warning"; buttons mbOK or mbYes | mbNo.
MessageButton showWarning(QWidget* parent, const QString& text, int buttons = mbOK);
// A question with the caption "Confirm" and Yes and No.
MessageButton askConfirmation(QWidget* parent, const QString& text);

}  // namespace framework
