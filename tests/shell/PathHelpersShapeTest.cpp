#include "shell/PathShape.h"

#include <gtest/gtest.h>

using namespace shell;

// Each row gives the Windows case it translates, then the POSIX path.
TEST(PathShape, DriveRootsDrivePathsAndNetworkForms)
{
    const struct {
        const char* windows;
        const char* path;
        bool driveRoot, drivePath, absolute;
    } cases[] = {
        {"C:", "/", true, true, true},
        {"C:\\", "/", true, true, true},
        {"\\\\srv\\share (a volume root)", "/proc", true, true, true},
        {"\\\\srv\\share\\", "/proc/", true, true, true},
        {"C:\\Windows", "/proc/self", false, true, true},
        {"C:\\x\\", "/proc/self/", false, true, true},
        {"", "", false, false, false},
        {"1:\\x (no drive)", "1:/x", false, false, false},
        {"a relative name", "data/sub", false, false, false},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        SCOPED_TRACE(std::string(c.windows) + " -> " + c.path);
        EXPECT_EQ(IsDriveRoot(path), c.driveRoot);
        EXPECT_EQ(IsDrivePath(path), c.drivePath);
        EXPECT_EQ(IsAbsolutePath(path), c.absolute);
        // \\srv, \\srv\share and \\?\UNC\srv\share have no POSIX form.
        EXPECT_FALSE(IsUNCPath(path));
        EXPECT_FALSE(IsServerPath(path));
    }
    EXPECT_FALSE(IsUNCPath(u"//srv/share"_qs));
    EXPECT_FALSE(IsServerPath(u"//srv"_qs));
    // Local volumes are not network volumes; nfs/cifs/sshfs are recognised by
    // the mount table (MountTable tests).
    EXPECT_FALSE(IsNetworkPath(u"/"_qs));
    EXPECT_FALSE(IsNetworkPath(u"/proc/self"_qs));
    EXPECT_FALSE(IsNetworkPath(QString()));
}

TEST(PathShape, ExtensionsIgnoreCaseButPathsDoNot)
{
    const struct {
        const char* path;
        const char* ext;
        bool has;
    } extensions[] = {
        {"/data/a.zip", "zip", true},
        {"/data/a.ZIP", ".zip", true},          // extension tests ignore case
        {"/data/a.zip/", "zip", true},          // one trailing separator dropped
        {"/data/a.tar.gz", "gz", true},
        {"/data/a.tar.gz", "tar.gz", false},
        {"/data/a", "", true},                  // no extension asked, none there
        {"/data/a.zip", "", false},
        {"/data/.bashrc", "bashrc", false},     // a leading dot hides, it does not type
        {"/data.d/a", "d", false},              // a dot in a parent folder is no extension
    };
    for (const auto& c : extensions) {
        SCOPED_TRACE(std::string(c.path) + " " + c.ext);
        EXPECT_EQ(HasExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.ext)), c.has);
    }

    // Same path: exact, because /data/a.txt and /data/A.txt are two files.
    EXPECT_TRUE(SamePath(u"/data/sub/"_qs, u"/data/sub"_qs));
    EXPECT_TRUE(SamePath(u"/"_qs, u"/"_qs));
    EXPECT_FALSE(SamePath(u"/"_qs, u""_qs));
    EXPECT_FALSE(SamePath(u"/data/a.txt"_qs, u"/data/A.txt"_qs));

    EXPECT_TRUE(StartsWithText(u"Order 1234"_qs, u"order"_qs));
    EXPECT_FALSE(StartsWithText(u"Ord"_qs, u"Order"_qs));
    EXPECT_TRUE(StartsWithText(u"x"_qs, u""_qs));
}

TEST(PathShape, InsideFolder)
{
    const struct {
        const char* folder;
        const char* path;
        bool inside;
    } cases[] = {
        {"/data/", "/data/sub", true},           // C:\data\ , C:\data\sub
        {"/data/", "/data", false},              // the same path
        {"/data/", "/database", false},
        {"/data", "/database", false},           // a folder without separator: still not inside
        {"/data", "/data/sub/deeper/", true},
        {"/", "/data", true},
        {"/data/", "", false},
        {"/Data/", "/data/sub", false},          // exact on Linux
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " , " + c.path);
        EXPECT_EQ(IsInsideFolder(QString::fromUtf8(c.folder), QString::fromUtf8(c.path)), c.inside);
    }
}

TEST(PathShape, DotEntriesAndReparsePoints)
{
    EXPECT_TRUE(IsDotEntry(u"."_qs));
    EXPECT_TRUE(IsDotEntry(u".."_qs));
    EXPECT_FALSE(IsDotEntry(u"..."_qs));
    EXPECT_FALSE(IsDotEntry(u".hidden"_qs));

    EXPECT_TRUE(IsReparsePoint(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(IsReparsePoint(FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(IsReparsePoint(INVALID_FILE_ATTRIBUTES));  // all bits set means "no attributes"
}
