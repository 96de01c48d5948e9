// Free names for Keep Both, a copy beside itself and a rename on collision:
// the one "first free name" step (platform/base/UniqueName) and the engine
// around it, with names at the length limit.
#include "FileOperationTestSupport.h"

#include "platform/base/UniqueName.h"
#include "platform/fileops/FileOperationEngineIo_p.h"
#include "platform/posix/FileNameCodec.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <future>
#include <thread>

using namespace platform;
using fotest::runOp;
using fotest::ScriptedQuestions;

namespace {

// A name is no longer than NAME_MAX and, when `utf8`, still valid UTF-8 (an
// independent check: Qt's decoder, not the cut's own rule).
::testing::AssertionResult fitsAndDecodes(const QByteArray& name, bool utf8)
{
    if (name.size() > NAME_MAX)
        return ::testing::AssertionFailure() << name.size() << " bytes";
    if (utf8) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(name);
        if (decoder.hasError())
            return ::testing::AssertionFailure() << "not UTF-8: " << name.toHex().constData();
        (void)text;
    }
    return ::testing::AssertionSuccess();
}

// Runs an operation on its own thread with a hard limit: a name search that
// never ends fails the test instead of hanging it.
FileOperationResult runWithin(std::chrono::seconds limit, FileOperationQuestions& q, const FileOperationRequest& request)
{
    auto promise = std::make_shared<std::promise<FileOperationResult>>();
    std::future<FileOperationResult> done = promise->get_future();
    std::thread([promise, &q, request] {
        FileOperationEngine engine(q);
        promise->set_value(engine.run(request));
    }).detach();
    if (done.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "the operation did not end within " << limit.count() << " s";
        std::_Exit(1);  // the runaway thread cannot be stopped; the test must not hang
    }
    return done.get();
}

QByteArray fileNameOf(const QString& path) { return encodeFileName(path).mid(encodeFileName(path).lastIndexOf('/') + 1); }

}  // namespace

TEST(FileOperationNames, NumberedNamesFitNameMaxAndCutAtCharacterBoundaries)
{
    const QByteArray e2 = "\xc3\xa9";          // é, two bytes
    const QByteArray e3 = "\xe2\x82\xac";      // €, three bytes
    const QByteArray e4 = "\xf0\x9f\x93\x84";  // 📄, four bytes
    struct Case {
        const char* what;
        QByteArray stem, extension;
        int n;
        QByteArray expected;
    } cases[] = {
        {"short, first", "report", ".txt", 1, "report.txt"},
        {"short, second", "report", ".txt", 2, "report (2).txt"},
        {"folder without extension", "New Folder", "", 3, "New Folder (3)"},
        {"252 bytes: the number pushes it over", QByteArray(252, 'a'), "", 2, QByteArray(251, 'a') + " (2)"},
        {"255 bytes with an extension", QByteArray(251, 'b'), ".txt", 2, QByteArray(247, 'b') + " (2).txt"},
        {"two-digit number", QByteArray(255, 'c'), "", 10, QByteArray(250, 'c') + " (10)"},
        {"two-byte characters: no half character", e2.repeated(127) + "x", "", 2,
         e2.repeated(125) + " (2)"},
        {"three-byte characters", e3.repeated(85), ".md", 2, e3.repeated(82) + " (2).md"},
        {"four-byte characters", "a" + e4.repeated(63), "", 2, "a" + e4.repeated(62) + " (2)"},
        {"an extension that leaves no room is shortened with the name", "x", "." + QByteArray(250, 'e'), 2,
         "x." + QByteArray(249, 'e') + " (2)"},
        {"bytes that are no UTF-8 are cut at the limit", QByteArray(252, '\x80'), "", 2,
         QByteArray(251, '\x80') + " (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray name = numberedName(c.stem, c.extension, c.n);
        EXPECT_EQ(name, c.expected);
        EXPECT_TRUE(fitsAndDecodes(name, !c.stem.startsWith('\x80')));
    }
}

TEST(FileOperationNames, TheSearchEndsOnAnyErrorAndAfterABoundedNumberOfNames)
{
    struct Case {
        const char* what;
        std::function<int(int call)> answer;  // by call, from 0
        int expectedError;
        int expectedCalls;
        QByteArray expectedName;
    } cases[] = {
        {"free at once", [](int) { return 0; }, 0, 1, "base"},
        {"third is free", [](int call) { return call < 2 ? EEXIST : 0; }, 0, 3, "base (3)"},
        {"bad folder descriptor", [](int) { return EBADF; }, EBADF, 1, ""},
        {"name too long", [](int call) { return call == 0 ? EEXIST : ENAMETOOLONG; }, ENAMETOOLONG, 2, ""},
        {"no permission", [](int) { return EACCES; }, EACCES, 1, ""},
        {"everything taken", [](int) { return EEXIST; }, EEXIST, kMaxFreeNameTries, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        QByteArray made;
        const int error = makeUnderFreeName("base", [&](const QByteArray&) { return c.answer(calls++); }, made);
        EXPECT_EQ(error, c.expectedError);
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(made, c.expectedName);
    }
    // The engine's Keep Both name on a folder that cannot be read ends with
    // that error instead of looking for ever.
    QByteArray chosen;
    EXPECT_EQ(fileops::keepBothName(-1, "x.txt", false, chosen), EBADF);
}

// Each way a second object gets a numbered name, for names at the limit:
// the operation ends, the new name fits and stays UTF-8, and both objects
// are there with their contents.
TEST(FileOperationNames, LongNamesGetAShortenedFreeNameInEveryPath)
{
    const QByteArray euro = "\xe2\x82\xac";
    enum class Way { CopyBeside, KeepBothAnswer, RenameOnCollision, RenameKeepBoth };
    struct Case {
        const char* what;
        Way way;
        QByteArray name;
        bool folder;
    } cases[] = {
        {"copy beside itself, 252 bytes", Way::CopyBeside, QByteArray(252, 'a'), false},
        {"copy beside itself, 255 bytes with extension", Way::CopyBeside, QByteArray(251, 'a') + ".txt", false},
        {"copy beside itself, folder of 255 bytes", Way::CopyBeside, QByteArray(255, 'd'), true},
        {"keep both answer, UTF-8 name", Way::KeepBothAnswer, euro.repeated(83) + ".txt", false},
        {"rename on collision", Way::RenameOnCollision, QByteArray(254, 'r'), false},
        {"rename onto a taken long name, keep both", Way::RenameKeepBoth, euro.repeated(85), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testenv::TempTree t;
        const QByteArray root = encodeFileName(t.path());
        ASSERT_EQ(::mkdir(root + "/src", 0755), 0);
        ASSERT_EQ(::mkdir(root + "/dest", 0755), 0);
        const QByteArray source = root + "/src/" + c.name;
        if (c.folder) {
            ASSERT_EQ(::mkdir(source.constData(), 0755), 0);
            ASSERT_TRUE(fotest::writeRaw(source + "/inside", "new"));
        } else {
            ASSERT_TRUE(fotest::writeRaw(source, "new"));
        }
        ScriptedQuestions q;
        FileOperationRequest request{FileOperationKind::Copy, {decodeFileName(source)}, {}, {}};
        QByteArray existing;  // the object the new one must not replace
        switch (c.way) {
        case Way::CopyBeside:
            request.destination = decodeFileName(root + "/src");
            existing = source;
            break;
        case Way::KeepBothAnswer:
        case Way::RenameOnCollision:
            existing = root + "/dest/" + c.name;
            ASSERT_TRUE(fotest::writeRaw(existing, "old"));
            request.destination = decodeFileName(root + "/dest");
            request.flags.renameOnCollision = c.way == Way::RenameOnCollision;
            q.defaultConflict = ConflictAnswer::KeepBoth;
            break;
        case Way::RenameKeepBoth:
            // The long name is taken by the object made above; another
            // file is renamed onto it.
            existing = source;
            ASSERT_TRUE(fotest::writeRaw(existing, "old"));
            ASSERT_TRUE(fotest::writeRaw(root + "/src/short", "new"));
            request = {FileOperationKind::Rename, {decodeFileName(root + "/src/short")}, decodeFileName(c.name), {}};
            q.defaultConflict = ConflictAnswer::KeepBoth;
            break;
        }
        const FileOperationResult r = runWithin(std::chrono::seconds(30), q, request);
        EXPECT_EQ(r.resultCode, 0) << (q.errors.isEmpty() ? QString() : q.errors[0].message).toStdString();
        ASSERT_EQ(r.created.size(), 1);
        const QByteArray made = fileNameOf(r.created[0]);
        EXPECT_NE(made, c.name);
        EXPECT_TRUE(fitsAndDecodes(made, true));
        EXPECT_TRUE(made.contains(" (2)")) << made.constData();
        const QByteArray madePath = encodeFileName(r.created[0]);
        EXPECT_EQ(fotest::readRaw(c.folder ? madePath + "/inside" : madePath), "new");
        EXPECT_TRUE(fotest::existsRaw(existing));
    }
}
