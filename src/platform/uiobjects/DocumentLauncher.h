#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Opens documents with the user's default application (the shell's "open"
// of a document). Nothing is ever executed directly: a program file or a
// .desktop file is handed to xdg-open like any document, which opens it by
// its type. Replaceable, so tests never start a real application.
namespace platform {

class DocumentLauncher {
public:
    virtual ~DocumentLauncher() = default;
    // Starts opening the object at the raw path and returns at once: 0, or
    // an errno when nothing could be started.
    virtual int open(const QByteArray& rawPath) = 0;
    // Starts the installed application `appId` (a desktop-file id) on the
    // object; 0, or an errno with the reason in `message`. By default
    // through GIO, as Applications.h says.
    virtual int openWith(const QString& appId, const QByteArray& rawPath, QString* message = nullptr);
    // Runs the application's desktop action (such as Print) on the object.
    virtual int runAction(const QString& appId, const QString& action, const QByteArray& rawPath,
                          QString* message = nullptr);
};

// The process-wide launcher (xdg-open unless replaced); the caller's
// reference keeps it alive while another thread replaces it.
std::shared_ptr<DocumentLauncher> documentLauncher();
// Replaces it (none restores xdg-open); returns the previous replacement.
std::shared_ptr<DocumentLauncher> setDocumentLauncher(std::shared_ptr<DocumentLauncher> launcher);

// The default: a detached xdg-open. A path that is valid UTF-8 is passed as
// it is; any other goes as a file URI percent-encoded from its bytes.
class XdgOpenLauncher final : public DocumentLauncher {
public:
    int open(const QByteArray& rawPath) override;
};

}  // namespace platform
