/*
 * Checks that the announcement made for a file operation reports what the operation changed, one
 * line per item, and nothing when a clash is skipped or a rename fails. Announcements watches the
 * change service for the whole program and turns each report into a "KIND path [path]" line
 * relative to a temporary tree. take() collects the lines by announcing its own end mark and
 * waiting until that mark comes back. Each case builds a fresh tree and listener, so lines from
 * one case cannot mix into the next. The second test sends requests through the background runner
 * and expects the same lines.
 */
#include "FileOperationTestSupport.h"

#include "platform/changes/ChangeService.h"
#include "platform/fileops/FileOperationAnnouncement.h"
#include "platform/fileops/FileOperationRunner.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace platform;
using fotest::ScriptedQuestions;

namespace {

// kTimeoutMs bounds the wait in take(); kEndMark is the value carried by the end mark, so the
// listener can tell its own UPDATEIMAGE report from any other.
constexpr int kTimeoutMs = 5000;
constexpr qint64 kEndMark = 424242;

QString kindName(std::uint32_t kind)
{
    switch (kind) {
    case shcne::CREATE:
        return "CREATE";
    case shcne::MKDIR:
        return "MKDIR";
    case shcne::DELETE:
        return "DELETE";
    case shcne::RMDIR:
        return "RMDIR";
    case shcne::RENAMEITEM:
        return "RENAMEITEM";
    case shcne::RENAMEFOLDER:
        return "RENAMEFOLDER";
    default:
        // Any kind without a name is shown in hexadecimal, so a failing comparison still shows
        // what was reported.
        return QString::number(kind, 16);
    }
}

// What the program announces, as "KIND path [path]" with paths relative to
// `base`. It listens on the Computer, which hears every announcement and no
// kernel report about files, so nothing else mixes in.
class Announcements {
public:
    explicit Announcements(QString base) : m_base(std::move(base))
    {
        // The listener must be registered before the operation runs, or its reports are missed;
        // the destructor deregisters m_id so later reports no longer reach this object.
        m_id = ChangeService::instance().registerWatch(&m_context, QString(), true, shcne::ALLEVENTS,
                                                       [this](const ChangeReportPtr& r) {
                                                           if (r->event & shcne::INTERRUPT)
                                                               return;  // a volume came or went
                                                           if (r->event == shcne::UPDATEIMAGE && r->value == kEndMark)
                                                               m_ended = true;
                                                           else
                                                               m_seen << line(*r);
                                                       });
    }
    ~Announcements() { ChangeService::instance().deregister(m_id); }

    // Everything announced so far: reports arrive in order, so once an end
    // mark announced now is in, so is everything before it.
    QStringList take()
    {
        // Reset first, or an end mark from an earlier take() would end the wait at once.
        m_ended = false;
        announceChange(shcne::UPDATEIMAGE, QString::number(kEndMark));
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_ended; }, kTimeoutMs));
        QStringList seen;
        // Swapping empties m_seen, so the next take() returns only lines announced after this one.
        seen.swap(m_seen);
        return seen;
    }

private:
    QString line(const ChangeReport& r) const
    {
        QString text = kindName(r.event) + " " + relative(r.path1);
        if (!r.path2.isEmpty())
            text += " " + relative(r.path2);
        return text;
    }
    QString relative(const QString& path) const
    {
        // With base /tmp/x, "/tmp/x/dest/a.txt" becomes "dest/a.txt"; "/tmp/xy/a" keeps its full
        // path because the prefix includes the slash.
        return path.startsWith(m_base + "/") ? path.mid(m_base.size() + 1) : path;
    }

    QString m_base;
    QObject m_context;
    unsigned m_id = 0;
    bool m_ended = false;
    QStringList m_seen;
};

}  // namespace

TEST(FileOperationAnnouncement, TellsWhatEachKindOfOperationChanged)
{
    const struct {
        FileOperationKind kind;
        QString source, destination;
        bool toTrash;
        QStringList expected;
    } cases[] = {
        {FileOperationKind::Copy, "a.txt", "dest", false, {"CREATE dest/a.txt"}},
        {FileOperationKind::Copy, "d", "dest", false, {"MKDIR dest/d"}},
        {FileOperationKind::Move, "a.txt", "dest", false, {"CREATE dest/a.txt", "DELETE a.txt"}},
        {FileOperationKind::Move, "d", "dest", false, {"MKDIR dest/d", "RMDIR d"}},
        // dest/b.txt is there: the clash is skipped, nothing changed.
        {FileOperationKind::Move, "b.txt", "dest", false, {}},
        {FileOperationKind::Delete, "d", {}, false, {"RMDIR d"}},
        {FileOperationKind::Delete, "a.txt", {}, true, {"DELETE a.txt"}},
        {FileOperationKind::Rename, "a.txt", "z.txt", false, {"RENAMEITEM a.txt z.txt"}},
        {FileOperationKind::Rename, "d", "e", false, {"RENAMEFOLDER d e"}},
    };
    for (const auto& c : cases) {
        testenv::TempTree t;
        t.createFile("a.txt", "a");
        t.createFile("b.txt", "b");
        t.createFile("d/inside.txt", "i");
        t.createFile("dest/b.txt", "old");
        Announcements heard(t.path());
        FileOperationRequest request{c.kind, {t(c.source)}, c.destination.isEmpty() ? QString() : t(c.destination), {}};
        // A rename's destination is the new name, not a path, so it replaces the path built above.
        if (c.kind == FileOperationKind::Rename)
            request.destination = c.destination;
        request.flags.toTrash = c.toTrash;
        request.flags.literalNames = true;

        // The announcement is made from the request, then given the engine's result, so it can
        // report only what the result says changed.
        const FileOperationAnnouncement announcement(request);
        ScriptedQuestions q;
        FileOperationEngine engine(q);
        announcement.announce(engine.run(request));
        EXPECT_EQ(heard.take(), c.expected) << "kind " << int(c.kind) << " of " << c.source.toStdString();
    }
}

// The runner of the context menus announces through the same step.
TEST(FileOperationAnnouncement, TheBackgroundRunnerAnnounces)
{
    testenv::TempTree t;
    t.createFile("d/inside.txt", "i");
    t.createFile("a.txt", "a");
    Announcements heard(t.path());
    BackgroundFileOperationRunner runner;
    FileOperationRequest request{FileOperationKind::Delete, {t("d"), t("a.txt")}, {}, {}};
    request.flags.literalNames = true;
    EXPECT_EQ(runner.run(nullptr, request).resultCode, 0);
    EXPECT_EQ(heard.take(), (QStringList{"RMDIR d", "DELETE a.txt"}));

    // Renaming a missing item fails, so the empty list shows that a failed operation announces
    // nothing.
    request = {FileOperationKind::Rename, {t("missing")}, "other", {}};
    runner.run(nullptr, request);
    EXPECT_EQ(heard.take(), QStringList{});
}
