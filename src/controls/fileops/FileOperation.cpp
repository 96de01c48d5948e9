/*
 * Drives one file operation from a TZavFileOperation's properties. Execute builds a platform
 * request from the source list, destination, operation and option bits, then waits for it in one
 * of three ways: test answers set with SetQuestions, the dialog set when the application has
 * widgets, or silent answers that record every skip in m_problems. Problems are kept under a mutex
 * because the silent answers append to them from the worker. ShellOperationCode and
 * ShellOperationFlags translate the same properties into the shell's codes and flags.
 */
#include "controls/fileops/FileOperation.h"

#include "controls/fileops/FileOperationDialogs.h"
#include "controls/fileops/FileOperationSilent.h"
#include "platform/fileops/FileOperationRunner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>


namespace controls {

std::uint32_t ShellOperationCode(TZavOperationType operation)
{
    switch (operation) {
    case otCopy:
        return FO_COPY;
    case otDelete:
        return FO_DELETE;
    case otMove:
        return FO_MOVE;
    case otRename:
        return FO_RENAME;
    }
    // Reached only for a value outside the enum; it falls back to the copy code.
    return FO_COPY;
}

std::uint16_t ShellOperationFlags(TZavShowOptions options)
{
    // The entries follow the ordinal order of TZavShowOption, so bit n of the options selects
    // kFlags[n].
    static constexpr std::uint16_t kFlags[] = {FOF_ALLOWUNDO,      FOF_FILESONLY,         FOF_NOCONFIRMATION,
                                               FOF_NOCONFIRMMKDIR, FOF_NOERRORUI,         FOF_RENAMEONCOLLISION,
                                               FOF_SILENT,         FOF_SIMPLEPROGRESS};
    std::uint16_t flags = 0;
    // For example, soAllowUndo and soSilent set bits 0 and 6 (0x41), which gives FOF_ALLOWUNDO |
    // FOF_SILENT = 0x44.
    for (int o = 0; o < 8; ++o)
        if (options & (1u << o))
            flags |= kFlags[o];
    return flags;
}

TZavFileOperation::TZavFileOperation(QObject* owner)
    : TZavBaseComponent(owner), m_interactive(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
{
}

TZavFileOperation::~TZavFileOperation() = default;

QStringList TZavFileOperation::Problems() const
{
    std::lock_guard<std::mutex> guard(m_problemsLock);
    return m_problems;
}

QWidget* TZavFileOperation::OwnerWindow() const
{
    // The parent chain is walked upward; the first widget found gives its top-level window, even
    // when that widget sits several owners up.
    for (QObject* owner = parent(); owner; owner = owner->parent())
        if (auto* widget = qobject_cast<QWidget*>(owner))
            return widget->window();
    // The active window is asked only under a QApplication, because QApplication::activeWindow
    // needs the widgets module's application object.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
}

platform::FileOperationRequest TZavFileOperation::Request() const
{
    platform::FileOperationRequest request;
    request.sources = m_sourceFiles.Entries();
    request.destination = m_destination;
    switch (m_operation) {
    case otCopy:
        request.kind = platform::FileOperationKind::Copy;
        break;
    case otMove:
        request.kind = platform::FileOperationKind::Move;
        break;
    case otDelete:
        request.kind = platform::FileOperationKind::Delete;
        break;
    case otRename:
        request.kind = platform::FileOperationKind::Rename;
        break;
    }
    // Undo for a deletion is the trash (docs/platform.md "File operations").
    request.flags.toTrash = m_options & ShowOptionBit(soAllowUndo);
    request.flags.renameOnCollision = m_options & ShowOptionBit(soRenameCollision);
    request.flags.filesOnly = m_options & ShowOptionBit(soFilesOnly);
    request.flags.literalNames = m_literalNames;
    return request;
}

bool TZavFileOperation::Execute()
{
    // m_running blocks reentry while the UI thread keeps handling events during the wait; the call
    // fails with no effect on the stored result.
    if (m_running)
        return false;  // a second Execute from inside the first one's wait
    m_running = true;
    {
        std::lock_guard<std::mutex> guard(m_problemsLock);
        // Problems of the previous Execute are dropped before the new run starts.
        m_problems.clear();
    }

    const platform::FileOperationRequest request = Request();

    // The job announces its changes to the views itself, from its thread,
    // also where the kernel's watches do not reach. The UI thread keeps
    // handling events (repaints, the progress dialog, questions) meanwhile.
    platform::FileOperationResult result;
    if (m_questions) {
        result = platform::runFileOperationAndWait(*m_questions, request);
    } else if (m_interactive) {
        QStringList problems;
        result = TZavFileOperationDialogs::Run(OwnerWindow(), m_operation, m_options, m_title, request, &problems);
        std::lock_guard<std::mutex> guard(m_problemsLock);
        // The dialog path hands back its problems once, after the run.
        m_problems = problems;
    } else {
        // The callback runs on the worker, so each append takes the same lock that Problems()
        // takes.
        TZavFileOperationSilentAnswers silent(m_options, [this](const QString& text) {
            std::lock_guard<std::mutex> guard(m_problemsLock);
            m_problems.append(text);
        });
        result = platform::runFileOperationAndWait(silent, request);
    }

    m_resultCode = result.resultCode;
    m_aborted = result.aborted;
    m_running = false;
    // Aborted and ResultCode are updated before m_running is cleared.
    return m_resultCode == 0;
}

}  // namespace controls
