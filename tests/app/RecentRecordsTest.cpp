// The records opened last, kept in the state folder.
#include "app/records/RecentRecords.h"

#include "platform/posix/FileNameCodec.h"

#include "TestEnvironment.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Returns an empty array when the file cannot be opened, so the startsWith check fails instead of
// the test stopping.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// XDG_STATE_HOME is saved and put back at the end. While it is unset, the file falls back to
// .local/state under the home folder.
TEST(RecentRecords, LivesInTheStateFolder)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/somewhere/state");
    EXPECT_EQ(RecentRecords::defaultFile(), QStringLiteral("/somewhere/state/vantrelfd/recent-records"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(RecentRecords::defaultFile(), testenv::home() + "/.local/state/vantrelfd/recent-records");
    qputenv("XDG_STATE_HOME", saved);
}

// Twelve orders are noted, then Order 5 again with a trailing slash, then the odd name. The slash
// is dropped, and the repeat moves to the front instead of being listed twice. Only ten are kept,
// so Orders 1 and 2 fall out after the twelfth note and Order 3 after the odd name.
TEST(RecentRecords, KeepsTheTenLastNewestFirstAndAnyNameAsItWas)
{
    testenv::TempTree tree;
    const QString file = tree("state/vantrelfd/recent-records");
    // Bytes that are no UTF-8 and a line break are names all the same.
    const QString odd = platform::decodeFileName(QByteArray("/ws/Caf\xe9\nOrder 7"));
    {
        RecentRecords recent(file);
        recent.load();
        EXPECT_TRUE(recent.paths().isEmpty());
        for (int n = 1; n <= 12; ++n)
            ASSERT_TRUE(recent.note(QStringLiteral("/ws/Order %1").arg(n)));
        ASSERT_TRUE(recent.note("/ws/Order 5/"));
        ASSERT_TRUE(recent.note(odd));
    }
    // The list is read back by a new object after the first one is gone, so what it holds came
    // from the file.
    RecentRecords again(file);
    again.load();
    EXPECT_EQ(again.paths(), (QStringList{odd, "/ws/Order 5", "/ws/Order 12", "/ws/Order 11", "/ws/Order 10",
                                          "/ws/Order 9", "/ws/Order 8", "/ws/Order 7", "/ws/Order 6", "/ws/Order 4"}));
}

TEST(RecentRecords, ADamagedFileIsIgnoredWithOneLine)
{
    testenv::TempTree tree;
    const QString file = tree("recent-records");
    // Each case is damaged in its own way: no header line, a relative path, a NUL byte, a %00
    // sequence, and a 2 MiB file of slashes (2 << 20 bytes).
    const QByteArray cases[] = {
        "garbage\n/ws/Order 1\n",
        "vantrelfd recent-records 1\nOrder 1\n",
        QByteArray("vantrelfd recent-records 1\n/ws/Or") + '\0' + "der\n",
        "vantrelfd recent-records 1\n/ws/Order%00 1\n",
        QByteArray(2 << 20, '/'),
    };
    for (const QByteArray& data : cases) {
        SCOPED_TRACE(data.left(40).toStdString());
        tree.createFile("recent-records", data);
        RecentRecords recent(file);
        // Capture wraps only load(), so the one counted newline is the load's own message.
        testing::internal::CaptureStderr();
        recent.load();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(recent.paths().isEmpty());
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("recent-records"), std::string::npos) << said;
        // Use goes on: the next record opened replaces the damaged file.
        ASSERT_TRUE(recent.note("/ws/Store"));
        RecentRecords again(file);
        again.load();
        EXPECT_EQ(again.paths(), QStringList{"/ws/Store"});
        // The rewritten file begins with the versioned header.
        EXPECT_TRUE(readAll(file).startsWith("vantrelfd recent-records 1\n"));
    }
}
