#include "platform/filetypes/FileTypes.h"
#include "platform/posix/FileNameCodec.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMimeDatabase>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

using namespace platform;

TEST(FileTypes, TypesByNameWithoutTouchingTheDisk)
{
    const struct {
        const char* name;
        const char* mime;
        const char* typeName;
        const char* firstIcon;
    } cases[] = {
        {"photo.jpg", "image/jpeg", "JPEG image", "image-jpeg"},
        {"PHOTO.JPG", "image/jpeg", "JPEG image", "image-jpeg"},  // extension tests ignore case
        {"notes.txt", "text/plain", nullptr, "text-plain"},
        {"archive.tar.gz", "application/x-compressed-tar", nullptr, nullptr},
        {"data.qqqzz", "application/octet-stream", "QQQZZ File", "application-octet-stream"},
        {"Makefile", "text/x-makefile", nullptr, nullptr},
        {"noextension", "application/octet-stream", "File", nullptr},
        {".hiddenqqq", "application/octet-stream", "File", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileType t = FileTypes::ofName(QString::fromUtf8(c.name));
        EXPECT_EQ(t.mimeName.toStdString(), c.mime);
        if (c.typeName) {
            EXPECT_EQ(t.typeName.toStdString(), c.typeName);
        }
        EXPECT_FALSE(t.typeName.isEmpty());
        EXPECT_TRUE(t.typeName[0].isUpper() || !t.typeName[0].isLetter());
        if (c.firstIcon) {
            EXPECT_EQ(t.iconKey.section(u'|', 0, 0).toStdString(), c.firstIcon);
        }
        // Every key ends in a name every theme has, so nothing is drawn blank.
        EXPECT_TRUE(t.iconKey.endsWith(u"text-x-generic"_qs)) << t.iconKey.toStdString();
    }
}

TEST(FileTypes, CachedAnswersAgreeWithTheMimeDatabase)
{
    // Names that share a suffix but not a type: literal names, prefixes,
    // multi-dot and case-sensitive suffixes, backup and version suffixes.
    // Asked twice in an order that warms the cache with the plain sibling
    // first, and compared with QMimeDatabase itself.
    const QStringList names = {
        u"notes.txt"_qs,   u"CMakeLists.txt"_qs, u"cmakelists.txt"_qs, u"b.gz"_qs,      u"a.tar.gz"_qs,
        u"x.c"_qs,         u"x.C"_qs,            u"file.txt~"_qs,      u"lib.so"_qs,     u"libfoo.so.1"_qs,
        u"plain"_qs,       u"Makefile"_qs,       u"makefile"_qs,       u"README"_qs,     u"README.md"_qs,
        u"ls.1"_qs,        u"a.1"_qs,            u"photo.JPG"_qs,      u"two.names.jpg"_qs, u".jpg"_qs, u".x.jpg"_qs,
        u"dir/notes.txt"_qs, u"Makefile.am"_qs,  u"x.qqqzz"_qs,        u"y.qqqzz"_qs,
    };
    const QMimeDatabase db;
    for (int round = 0; round < 2; ++round) {
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(FileTypes::ofName(name).mimeName.toStdString(),
                      db.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toStdString());
        }
    }
    EXPECT_EQ(FileTypes::ofName(u"y.qqqzz"_qs).typeName, u"QQQZZ File"_qs);
    EXPECT_EQ(FileTypes::ofName(u"y.other.qqqzz"_qs).typeName, u"QQQZZ File"_qs);
}

TEST(FileTypes, ExtensionFormsAndFolders)
{
    EXPECT_EQ(FileTypes::ofExtension(u"txt"_qs).mimeName, u"text/plain"_qs);
    EXPECT_EQ(FileTypes::ofExtension(u".txt"_qs).mimeName, u"text/plain"_qs);
    EXPECT_EQ(FileTypes::ofExtension(u""_qs).typeName, u"File"_qs);

    const FileType folder = FileTypes::folder();
    EXPECT_EQ(folder.mimeName, u"inode/directory"_qs);
    EXPECT_EQ(folder.typeName, u"Folder"_qs);
    EXPECT_EQ(folder.iconKey, u"folder"_qs);
    EXPECT_EQ(FileTypes::folder(true).iconKey, u"folder-open|folder"_qs);
}

TEST(FileTypes, OwnTypeOfExistingObjectsNeverOpensSpecialFiles)
{
    testenv::TempTree tree;
    // Content decides where the name says nothing: a PNG signature without
    // an extension.
    const QString png = tree.createFile(u"picture"_qs, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(32, '\0'));
    EXPECT_EQ(FileTypes::ofFile(png).mimeName, u"image/png"_qs);
    EXPECT_EQ(FileTypes::ofFile(tree.createDir(u"dir"_qs)).typeName, u"Folder"_qs);

    const QString fifo = tree(u"pipe"_qs);
    ASSERT_EQ(::mkfifo(platform::encodeFileName(fifo).constData(), 0600), 0);
    // A FIFO opened for reading would block for ever without a writer: run
    // it on another thread and fail instead of hanging the test run.
    auto typed = std::async(std::launch::async, [&] { return FileTypes::ofFile(fifo).mimeName; });
    ASSERT_EQ(typed.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(typed.get(), u"inode/fifo"_qs);

    EXPECT_EQ(FileTypes::ofFile(u"/dev/null"_qs).mimeName, u"inode/chardevice"_qs);

    const QString dangling = tree(u"dangling.txt"_qs);
    ASSERT_EQ(::symlink("nowhere", platform::encodeFileName(dangling).constData()), 0);
    EXPECT_EQ(FileTypes::ofFile(dangling).mimeName, u"inode/symlink"_qs);

    // A name that is gone is typed by its name.
    EXPECT_EQ(FileTypes::ofFile(tree(u"gone.jpg"_qs)).mimeName, u"image/jpeg"_qs);
    // A name that is not UTF-8 reaches the same file (a PNG whose only hint
    // is its content).
    const QByteArray rawPath = platform::encodeFileName(tree.path()) + "/caf\xe9";
    QFile raw;
    const int fd = ::open(rawPath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(raw.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    raw.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(32, '\0'));
    raw.close();
    EXPECT_EQ(FileTypes::ofFile(platform::decodeFileName(rawPath)).mimeName, u"image/png"_qs);
    // QDir cannot remove a name it cannot decode: clean up by bytes.
    ::unlink(rawPath.constData());
}
