// The command line: its options, and what each argument names.
#include "app/entry/CommandLine.h"
#include "app/entry/LocationRequest.h"
#include "platform/posix/FileNameCodec.h"

#include "TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace app::entry;

namespace {

TEST(EntryCommandLine, OptionsAndPlaces)
{
    struct Case {
        QStringList arguments;
        bool exitNow;
        int exitCode;
        bool openRecord;
        QStringList places;
        const char* outputStart;
    };
    const Case cases[] = {
        {{"vantrelfd"}, false, 0, false, {}, ""},
        {{"vantrelfd", "--open-record", "Store", "a b"}, false, 0, true, {"Store", "a b"}, ""},
        {{"vantrelfd", "Store", "--open-record"}, false, 0, true, {"Store"}, ""},
        // After "--" everything is a name, also one that looks like an option.
        {{"vantrelfd", "--", "--help", "-v"}, false, 0, false, {"--help", "-v"}, ""},
        {{"vantrelfd", "Store", "--help"}, true, 0, false, {}, "Usage: vantrelfd [--open-record]"},
        {{"vantrelfd", "-h"}, true, 0, false, {}, "Usage: vantrelfd [--open-record]"},
        {{"vantrelfd", "--version"}, true, 0, false, {}, "vantrelfd "},
        {{"vantrelfd", "-v"}, true, 0, false, {}, "vantrelfd "},
        {{"vantrelfd", "--open"}, true, 2, false, {}, "vantrelfd: Unknown option 'open'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.exitNow, c.exitNow);
        EXPECT_EQ(line.exitCode, c.exitCode);
        if (*c.outputStart)
            EXPECT_TRUE(line.output.startsWith(QLatin1String(c.outputStart))) << line.output.toStdString();
        else
            EXPECT_TRUE(line.output.isEmpty()) << line.output.toStdString();
        if (!c.exitNow) {
            EXPECT_EQ(line.openRecordField, c.openRecord);
            EXPECT_EQ(line.places, c.places);
        }
    }
}

TEST(EntryCommandLine, AnArgumentIsAPathFirstThenARecord)
{
    testenv::TempTree tree;
    const QString root = tree.createDir("program/VantrelFD");
    tree.createDir("program/VantrelFD/Order 1234/Drawings");
    tree.createDir("program/VantrelFD/Store");
    tree.createDir("program/VantrelFD/Dup");
    tree.createDir("program/VantrelFD/DUP");
    tree.createDir("program/VantrelFD/Marlo (3241)");
    tree.createFile("program/VantrelFD/Notes.txt", "a file, no record");
    const QString cwd = tree.createDir("work");
    tree.createDir("work/sub");
    tree.createFile("work/Letter.txt", "letter");
    tree.createFile("work/*", "a file named star");
    tree.createFile("work/Estimate 1843", "a file of a record's name");
    ASSERT_EQ(::symlink("nowhere", platform::encodeFileName(cwd + "/dangling").constData()), 0);
    // A name that is no UTF-8, as main() decodes it from the command line.
    const QString latin1Name = platform::decodeFileName(QByteArray("caf\xe9.txt"));
    const int fd = ::open(platform::encodeFileName(cwd + "/" + latin1Name).constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    struct Case {
        QString argument;
        QString path;  // empty: a problem naming the argument
    };
    const Case cases[] = {
        {cwd + "/Letter.txt", cwd + "/Letter.txt"},
        {"Letter.txt", cwd + "/Letter.txt"},
        {"./sub/../Letter.txt", cwd + "/Letter.txt"},
        {"../program/VantrelFD/Order 1234/Drawings/", root + "/Order 1234/Drawings"},
        {"dangling", cwd + "/dangling"},
        {latin1Name, cwd + "/" + latin1Name},
        // A path of the working directory wins over a record of that name.
        {"Estimate 1843", cwd + "/Estimate 1843"},
        {"Store", root + "/Store"},
        {"Store/", root + "/Store"},
        {"store", root + "/Store"},
        {"ORDER 1234", root + "/Order 1234"},
        {"marlo (3241)", root + "/Marlo (3241)"},
        // Exact first; in other capitals only when one folder fits.
        {"Dup", root + "/Dup"},
        {"dup", ""},
        // A name is a name: "*" is that file, and never a mask over records.
        {"*", cwd + "/*"},
        {"Ord*", ""},
        {"St?re", ""},
        {"Notes.txt", ""},
        {"Drawings", ""},
        {"..", QFileInfo(tree.path()).absoluteFilePath()},
        {"No such record", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        const Place place = resolvePlace(c.argument, cwd, root);
        EXPECT_EQ(place.path, c.path);
        if (c.path.isEmpty())
            EXPECT_TRUE(place.problem.contains(c.argument)) << place.problem.toStdString();
        else
            EXPECT_TRUE(place.problem.isEmpty()) << place.problem.toStdString();
    }

    // Without a workspace only paths are found.
    EXPECT_EQ(resolvePlace("Store", cwd, QString()).path, QString());
    EXPECT_EQ(resolvePlace("Letter.txt", cwd, QString()).path, cwd + "/Letter.txt");

    // Every place once, in the order given; what is not found is said.
    const Places places = resolvePlaces({"Store", "nothing", "store", "Letter.txt"}, cwd, root);
    EXPECT_EQ(places.paths, QStringList({root + "/Store", cwd + "/Letter.txt"}));
    ASSERT_EQ(places.problems.size(), 1);
    EXPECT_TRUE(places.problems.first().contains("\"nothing\""));
}

// A slow volume is not asked whether the path is there: a record name
// still wins, anything else is taken at its word for the window to check
// on the volume's threads.
TEST(EntryCommandLine, APathOnASlowVolumeIsTakenAtItsWord)
{
    testenv::TempTree tree;
    const QString root = tree.createDir("program/VantrelFD");
    tree.createDir("program/VantrelFD/Store");
    const QString share = tree.createDir("share");
    qputenv("VANTREL_SLOW_VOLUMES", share.toUtf8());
    struct Unset {
        ~Unset() { qunsetenv("VANTREL_SLOW_VOLUMES"); }
    } unset;
    EXPECT_EQ(resolvePlace("Store", share, root).path, root + "/Store");
    EXPECT_EQ(resolvePlace("Not there yet.txt", share, root).path, share + "/Not there yet.txt");
}

TEST(EntryRequests, UrisOfLocalFilesOnly)
{
    struct Case {
        QString uri;
        QByteArray rawPath;  // empty: refused
    };
    const Case cases[] = {
        {"file:///home/a/Order%201234/Notes.txt", "/home/a/Order 1234/Notes.txt"},
        {"file://localhost/tmp/x", "/tmp/x"},
        {"file:///tmp/a/../b", "/tmp/b"},
        // Names are bytes: an escape that is no UTF-8 reaches the same file.
        {"file:///tmp/caf%E9.txt", "/tmp/caf\xe9.txt"},
        {"file:///tmp/100%25%20*.txt", "/tmp/100% *.txt"},
        {"https://example.org/report.pdf", ""},
        {"sftp://server/home/a.txt", ""},
        {"file://otherhost.invalid/tmp/x", ""},
        {"/tmp/not-a-uri", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        QString problem;
        const QString path = pathOfUri(c.uri, &problem);
        EXPECT_EQ(platform::encodeFileName(path), c.rawPath);
        EXPECT_EQ(problem.isEmpty(), !c.rawPath.isEmpty()) << problem.toStdString();
    }

    const LocationRequest request = requestOfUris(LocationRequest::Kind::ShowItems,
                                                  {"file:///tmp/x", "http://a/b", "file:///tmp/x", "file:///tmp/y"});
    EXPECT_EQ(request.kind, LocationRequest::Kind::ShowItems);
    EXPECT_EQ(request.paths, QStringList({"/tmp/x", "/tmp/y"}));
    ASSERT_EQ(request.problems.size(), 1);
    EXPECT_TRUE(request.problems.first().contains("http://a/b"));
}

// Another process's working directory means nothing here.
TEST(EntryRequests, AHandedOverPathMustBeAbsolute)
{
    const LocationRequest request = requestOfPaths({"/tmp/a/", "Store", "/tmp/a"}, true);
    EXPECT_EQ(request.kind, LocationRequest::Kind::Open);
    EXPECT_TRUE(request.openRecordField);
    EXPECT_EQ(request.paths, QStringList({"/tmp/a"}));
    ASSERT_EQ(request.problems.size(), 1);
    EXPECT_TRUE(request.problems.first().contains("\"Store\""));
}

}  // namespace
