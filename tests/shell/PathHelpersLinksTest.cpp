/*
 * Checks link resolution, the shortcut wizard's empty-folder error, drop-data parsing and the
 * window-look helpers. descriptors builds a file-group-descriptor blob: a 4-byte count followed by
 * fixed-size zeroed records, each holding one name at the same offset, as UTF-16 when wide and
 * UTF-8 otherwise. The drop tests give FileNamesFromHDrop raw uri-lists and
 * FileNamesFromDataObject QMimeData objects. They check that only local file URIs survive, that a
 * NUL rejects a name, that a declared count is never read past the data sent, and that a uri-list
 * wins over descriptors.
 */
#include "shell/DropData.h"
#include "shell/Shortcuts.h"
#include "shell/WindowLook.h"

#include "framework/Exceptions.h"
#include "platform/posix/FileNameCodec.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QListView>
#include <QMainWindow>
#include <QMimeData>

#include <cstring>
#include <unistd.h>

using namespace shell;

namespace {

void makeLink(const char* target, const QString& link)
{
    ASSERT_EQ(::symlink(target, platform::encodeFileName(link).constData()), 0);
}

// Windows virtual-file descriptors as another program would send them.
QByteArray descriptors(const QStringList& names, bool wide, std::uint32_t count)
{
    const int recordSize = wide ? 592 : 332;
    // The buffer starts zero-filled, so a name shorter than its field stays NUL-terminated.
    QByteArray data(4 + recordSize * names.size(), '\0');
    // The count is written separately from the number of names, so a test can claim more records
    // than it sends. It is copied in host byte order.
    std::memcpy(data.data(), &count, 4);
    for (int i = 0; i < names.size(); ++i) {
        char* name = data.data() + 4 + i * recordSize + 72;
        // A wide name takes two bytes per UTF-16 code unit; a narrow one takes its UTF-8 bytes.
        if (wide)
            std::memcpy(name, names[i].utf16(), size_t(names[i].size()) * 2);
        else
            std::memcpy(name, names[i].toUtf8().constData(), size_t(names[i].toUtf8().size()));
    }
    return data;
}

}  // namespace

TEST(Shortcuts, ResolveFollowsLinksToTheirEnd)
{
    testenv::TempTree tree;
    const QString file = tree.createFile(u"target.txt"_qs, "x");
    const QString folder = tree.createDir(u"dir"_qs);
    // Results are canonical, so the expected prefix has any links in the temporary folder's own
    // path resolved.
    const QString real = QDir(tree.path()).canonicalPath();
    makeLink("target.txt", tree(u"link"_qs));
    makeLink("link", tree(u"chain"_qs));
    // This link gets an absolute target.
    makeLink(platform::encodeFileName(folder).constData(), tree(u"folderlink"_qs));
    makeLink("nowhere", tree(u"dangling"_qs));
    makeLink("loop2", tree(u"loop1"_qs));
    makeLink("loop1", tree(u"loop2"_qs));
    // "../target.txt" resolves against "dir", the link's own folder, and so reaches the tree root.
    makeLink("../target.txt", tree(u"dir/up"_qs));

    const struct {
        QString link;
        QString target;
    } cases[] = {
        {tree(u"link"_qs), real + u"/target.txt"_qs},
        {tree(u"chain"_qs), real + u"/target.txt"_qs},
        {tree(u"folderlink"_qs), real + u"/dir"_qs},
        {tree(u"folderlink/"_qs), real + u"/dir"_qs},
        {tree(u"dir/up"_qs), real + u"/target.txt"_qs},
        {tree(u"dangling"_qs), QString()},
        {tree(u"loop1"_qs), QString()},
        {file, QString()},  // no link at all
        {tree(u"missing"_qs), QString()},
        {QString(), QString()},
    };
    // Both resolvers must agree. Dangling links, loops, non-links, missing paths and the empty
    // path all give an empty string.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        EXPECT_EQ(ResolveShortcut(c.link), c.target);
        EXPECT_EQ(ResolveLinkTarget(c.link), c.target);
    }

    QString unchanged = u"/opt/x"_qs;
    // The path is edited in place, and a path like "/opt/x" comes back unchanged.
    FixProgramFilesPath(unchanged);
    EXPECT_EQ(unchanged, u"/opt/x"_qs);
}

TEST(Shortcuts, WizardWithoutFolderRaises)
{
    try {
        CreateShortcutWizard(QString());
        ADD_FAILURE() << "an empty folder must raise";
    } catch (const framework::EPropertyError& e) {
        EXPECT_EQ(e.message(), u"pShortcutPath is empty"_qs);
    }
}

TEST(DropData, UriListsGiveLocalPathsLosslessly)
{
    const QByteArray list =
        "# a comment\r\n"
        "file:///data/a%20b.txt\r\n"
        "file://localhost/data/c.txt\r\n"
        "file://otherhost/data/remote.txt\r\n"
        "https://example.invalid/x\r\n"
        "file:///data/caf%E9\r\n"
        "\r\n";
    // The comment line, the other host, the https URL and the blank line are dropped. "%20"
    // decodes to a space, and "localhost" counts as local.
    const auto names = FileNamesFromHDrop(list);
    ASSERT_TRUE(names);
    ASSERT_EQ(names->size(), 3);
    EXPECT_EQ((*names)[0], u"/data/a b.txt"_qs);
    EXPECT_EQ((*names)[1], u"/data/c.txt"_qs);
    // "%E9" decodes to the single byte 0xE9, which is not valid UTF-8. It still encodes back to
    // that same byte, so the name is not damaged.
    EXPECT_EQ(platform::encodeFileName((*names)[2]), QByteArray("/data/caf\xe9"));

    // With no local file, the result is empty rather than an empty list, and the same holds for
    // empty input.
    EXPECT_FALSE(FileNamesFromHDrop("https://example.invalid/x\r\n"));
    EXPECT_FALSE(FileNamesFromHDrop(""));
}

TEST(DropData, ANameWithANulByteIsNoLocalName)
{
    // A system call would read such a name only up to the NUL, and so act
    // on another file ("/data/important" here).
    EXPECT_FALSE(FileNamesFromHDrop("file:///data/important%00.txt\r\n"));
    // The explicit length of 29 keeps the raw NUL inside the QByteArray, so the parser sees the
    // whole line.
    EXPECT_FALSE(FileNamesFromHDrop(QByteArray("file:///data/important\0.txt\r\n", 29)));
    // A rejected line drops only its own name; later lines are still read.
    const auto names = FileNamesFromHDrop("file:///data/important%00.txt\r\nfile:///data/kept\r\n");
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, QStringList{u"/data/kept"_qs});
}

TEST(DropData, DataObjectFormatsInOrder)
{
    // A null object gives no result, while an empty QMimeData gives an empty list, so the two stay
    // distinguishable.
    EXPECT_FALSE(FileNamesFromDataObject(nullptr));

    QMimeData empty;
    ASSERT_TRUE(FileNamesFromDataObject(&empty));
    EXPECT_TRUE(FileNamesFromDataObject(&empty)->isEmpty());

    QMimeData wide;
    wide.setData(kFileGroupDescriptorWMime,
                 descriptors({u"Invoice \u00e9t\u00e9.pdf"_qs, u"photo.jpg"_qs}, true, 2));
    EXPECT_EQ(*FileNamesFromDataObject(&wide), (QStringList{u"Invoice \u00e9t\u00e9.pdf"_qs, u"photo.jpg"_qs}));

    QMimeData ansi;
    ansi.setData(kFileGroupDescriptorMime, descriptors({u"mail.eml"_qs}, false, 1));
    EXPECT_EQ(*FileNamesFromDataObject(&ansi), QStringList{u"mail.eml"_qs});

    // A count larger than the records sent: only what arrived is read.
    QMimeData lying;
    lying.setData(kFileGroupDescriptorWMime, descriptors({u"one"_qs}, true, 1000000));
    EXPECT_EQ(*FileNamesFromDataObject(&lying), QStringList{u"one"_qs});
    QMimeData truncated;
    // Two bytes are shorter than the 4-byte count, and the result is an empty list.
    truncated.setData(kFileGroupDescriptorWMime, QByteArray("\x05\0", 2));
    EXPECT_TRUE(FileNamesFromDataObject(&truncated)->isEmpty());

    // The file list comes first when both are offered.
    QMimeData both;
    both.setData(kFileGroupDescriptorWMime, descriptors({u"virtual"_qs}, true, 1));
    both.setData(u"text/uri-list"_qs, "file:///data/real\r\n");
    EXPECT_EQ(*FileNamesFromDataObject(&both), QStringList{u"/data/real"_qs});
}

TEST(WindowLook, MainWindowAndExplorerLook)
{
    QMainWindow window;
    // The window is shown so that MainWindowHandle can find it.
    window.show();
    EXPECT_EQ(MainWindowHandle(), &window);

    QListView list;
    ApplyExplorerTheme(&list);
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list.hasMouseTracking());
}
