#pragma once

#include "controls/hub/ShellLink.h"
#include "platform/fileops/FileOperationTypes.h"
#include "shell/PathList.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>

namespace platform {
class FileOperationQuestions;
}

namespace controls {

// TZavFileOperation: one file operation (copy, delete, move, rename) on a
// list of source paths, with progress, confirmation, conflict and error
// dialogs as its options ask. The work runs on the platform's engine on a
// worker thread; Execute waits for it while the UI thread keeps running
// (docs/platform.md "File operations").

enum TZavOperationType : std::uint8_t { otCopy, otDelete, otMove, otRename };

enum TZavShowOption : std::uint8_t {
    soAllowUndo,
    soFilesOnly,
    soNoConfirmation,
    soNoConfirmMkDir,
    soNoErrorUI,
    soRenameCollision,
    soSilent,
    soSimpleProgress,
};
// A set of TZavShowOption: bit n stands for the option of ordinal n.
using TZavShowOptions = std::uint8_t;
constexpr TZavShowOptions ShowOptionBit(TZavShowOption o) { return TZavShowOptions(1u << o); }

// The shell's operation codes and flags, kept as the values the component
// computes (the engine is driven from the same options).
inline constexpr std::uint32_t FO_MOVE = 1, FO_COPY = 2, FO_DELETE = 3, FO_RENAME = 4;
inline constexpr std::uint16_t FOF_SILENT = 0x4, FOF_RENAMEONCOLLISION = 0x8, FOF_NOCONFIRMATION = 0x10,
                               FOF_ALLOWUNDO = 0x40, FOF_FILESONLY = 0x80, FOF_SIMPLEPROGRESS = 0x100,
                               FOF_NOCONFIRMMKDIR = 0x200, FOF_NOERRORUI = 0x400;
std::uint32_t ShellOperationCode(TZavOperationType operation);
std::uint16_t ShellOperationFlags(TZavShowOptions options);

class TZavFileOperation : public TZavBaseComponent {
    Q_OBJECT
public:
    explicit TZavFileOperation(QObject* owner = nullptr);
    ~TZavFileOperation() override;

    // Enabled (inherited) is true and not consulted by Execute.

    QString Destination() const { return m_destination; }
    void SetDestination(const QString& destination) { m_destination = destination; }
    shell::TZavPathList* SourceFiles() { return &m_sourceFiles; }
    // Replaces the entries with a copy of the given ones.
    void SetSourceFiles(const QStringList& paths) { m_sourceFiles.Assign(paths); }
    void SetSourceFiles(const shell::TZavPathList& paths) { m_sourceFiles.Assign(paths.Entries()); }
    TZavOperationType Operation() const { return m_operation; }
    void SetOperation(TZavOperationType operation) { m_operation = operation; }
    TZavShowOptions Options() const { return m_options; }
    void SetOptions(TZavShowOptions options) { m_options = options; }
    QString Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    // Whether every source is one object whatever its name holds (default:
    // false, a last component with '*' or '?' is a mask, as a program may
    // ask). A caller that passes objects a user chose or named - a
    // selection, a drop, a command-line argument - sets it: on Linux '*'
    // and '?' are legal in names, and a mask would take other objects with
    // it (docs/platform.md "File operations").
    bool LiteralNames() const { return m_literalNames; }
    void SetLiteralNames(bool literal) { m_literalNames = literal; }

    // Set by Execute.
    bool Aborted() const { return m_aborted; }
    int ResultCode() const { return m_resultCode; }

    // Whether dialogs may be shown (default: when the application has a
    // GUI). Without them nothing is asked: deletions are confirmed,
    // conflicts are skipped (kept both with soRenameCollision, replaced
    // with soNoConfirmation) and errors are skipped; every skip is listed
    // in Problems().
    bool Interactive() const { return m_interactive; }
    void SetInteractive(bool interactive) { m_interactive = interactive; }
    // What went wrong in the last Execute, one sentence each.
    QStringList Problems() const;

    // Tests: answers instead of dialogs (not owned; called on the worker).
    void SetQuestions(platform::FileOperationQuestions* questions) { m_questions = questions; }

    // The window the dialogs belong to: the first widget among the owners,
    // else the active window; none without a GUI.
    QWidget* OwnerWindow() const;

    // Performs the operation; true when it succeeded (ResultCode 0). The
    // window keeps repainting meanwhile.
    bool Execute();
    // The operation Execute would run, as a request for the program's
    // file-work door (platform::startFileOperation), which runs it in the
    // background with the runner's questions and job tracker.
    platform::FileOperationRequest Request() const;

private:
    QString m_destination;
    shell::TZavPathList m_sourceFiles;
    TZavOperationType m_operation = otCopy;
    TZavShowOptions m_options = 0;
    QString m_title;
    bool m_literalNames = false;
    bool m_aborted = false;
    int m_resultCode = 0;
    bool m_interactive;
    platform::FileOperationQuestions* m_questions = nullptr;
    mutable std::mutex m_problemsLock;
    QStringList m_problems;
    bool m_running = false;
};

}  // namespace controls
