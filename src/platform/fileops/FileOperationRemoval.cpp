#include "platform/fileops/FileOperationRemoval_p.h"

namespace platform::fileops {

namespace {

// Objects named one by one in a question; the rest are counted.
constexpr std::size_t kNamedFailures = 10;

}  // namespace

QString RemovalReporter::describe(const std::vector<RemoveFailure>& failures, const RemovalSentence& sentence)
{
    QStringList lines;
    for (std::size_t i = 0; i < failures.size() && i < kNamedFailures; ++i)
        lines << sentence(RunState::shown(failures[i].path), errorText(failures[i].error));
    if (failures.size() > kNamedFailures) {
        const qsizetype more = qsizetype(failures.size() - kNamedFailures);
        lines << (more == 1 ? QStringLiteral("One more object could not be removed.")
                            : QStringLiteral("%1 more objects could not be removed.").arg(more));
    }
    return lines.join(QLatin1Char('\n'));
}

Status RemovalReporter::ask(const std::vector<RemoveFailure>& failures, const RemovalSentence& sentence, bool canRetry)
{
    QList<QByteArray> paths;
    for (const RemoveFailure& failure : failures)
        paths << failure.path;
    return m_run.askErrorAbout(paths, describe(failures, sentence), failures.front().error, canRetry);
}

Status RemovalReporter::remove(const QByteArray& path, RemoveMode mode, const RemovalSentence& sentence)
{
    // No cancel check before the first removal: taking back a cancelled
    // copy is itself a removal.
    for (;;) {
        std::vector<RemoveFailure> failures;
        if (removeTree(path, &failures, mode) == 0 || failures.empty())
            return Status::Ok;
        // Retry: what was removed is gone, the rest is tried again.
        if (const Status status = ask(failures, sentence, true); status != Status::Ok)
            return status;
    }
}

Status RemovalReporter::reportLeftovers(const std::vector<RemoveFailure>& leftovers, const QByteArray& folder,
                                        const RemovalSentence& sentence)
{
    if (leftovers.empty())
        return Status::Ok;
    std::vector<RemoveFailure> named = leftovers;
    for (RemoveFailure& failure : named)
        if (!failure.path.startsWith('/'))
            failure.path = posix::joinPath(folder, failure.path);
    return ask(named, sentence, false);
}

}  // namespace platform::fileops
