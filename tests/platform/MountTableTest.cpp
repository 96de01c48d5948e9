#include "platform/posix/FileNameCodec.h"
#include "platform/posix/MountTable.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace platform;

namespace {

// A table as a desktop machine shows it, with a blank and a non-UTF-8 byte
// in mount points.
const QByteArray kFixture =
    "sysfs /sys sysfs rw,nosuid,nodev,noexec,relatime 0 0\n"
    "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
    "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
    "tmpfs /run tmpfs rw,nosuid,nodev 0 0\n"
    "tmpfs /run/user/1000 tmpfs rw,nosuid,nodev 0 0\n"
    "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
    "/dev/sdb1 /media/anna/USB\\040STICK vfat rw,nosuid 0 0\n"
    "/dev/sdc1 /run/media/anna/Caf\\351 exfat ro 0 0\n"
    "server:/export /mnt/nfs nfs4 rw,relatime 0 0\n"
    "//nas/share /srv/share cifs rw 0 0\n"
    "anna@host:/ /home/anna/remote fuse.sshfs rw 0 0\n"
    "tmpfs /home/anna/.cache/x tmpfs rw 0 0\n"
    "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
    "/dev/sdd1 /data ext4 rw 0 0\n"
    "/dev/sde1 /data ext4 rw 0 0\n"
    "garbage line\n"
    "\n";

}  // namespace

TEST(MountTable, ParsesFieldsAndDecodesEscapesLosslessly)
{
    const MountTable table = MountTable::parse(kFixture, u"/home/anna"_qs);
    ASSERT_EQ(table.mounts().size(), 15);

    const Mount* usb = table.mountOf(u"/media/anna/USB STICK/photo.jpg"_qs);
    ASSERT_TRUE(usb);
    EXPECT_EQ(usb->mountPoint, u"/media/anna/USB STICK"_qs);
    EXPECT_EQ(usb->fsType, u"vfat"_qs);
    EXPECT_EQ(usb->source, u"/dev/sdb1"_qs);

    // \351 is a Latin-1 byte, not UTF-8: the name must give back the same bytes.
    const Mount* latin = table.mountOf(u"/run/media/anna"_qs + platform::decodeFileName("/Caf\xe9"));
    ASSERT_TRUE(latin);
    EXPECT_EQ(platform::encodeFileName(latin->mountPoint), QByteArray("/run/media/anna/Caf\xe9"));
    EXPECT_TRUE(latin->isReadOnly);

    EXPECT_EQ(MountTable::unescape("a\\040b\\011c\\012d\\134e"), QByteArray("a b\tc\nd\\e"));
    EXPECT_EQ(MountTable::unescape("trail\\04"), QByteArray("trail\\04"));  // incomplete escape kept
}

TEST(MountTable, VolumeOfIsTheLongestPrefixOnComponentBoundaries)
{
    const MountTable table = MountTable::parse(kFixture, u"/home/anna"_qs);
    const struct {
        const char* path;
        const char* volume;
    } cases[] = {
        {"/", "/"},
        {"/etc/passwd", "/"},
        {"/mnt/nfs", "/mnt/nfs"},
        {"/mnt/nfs/a/b", "/mnt/nfs"},
        {"/mnt/nfsother", "/"},          // a prefix of the text is not a parent folder
        {"/mnt/nfs/../x", "/"},          // cleaned before the lookup, no disk access
        {"/boot/efi/EFI", "/boot/efi"},
        {"/home/anna/remote/x", "/home/anna/remote"},
        {"/data/f", "/data"},
        {"relative/path", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(table.volumeOf(QString::fromUtf8(c.path)).toStdString(), c.volume);
    }
    // Two mounts on one point: the later one is on top.
    EXPECT_EQ(table.mountOf(u"/data/f"_qs)->source, u"/dev/sde1"_qs);
    // An empty table still places absolute paths on the root volume.
    EXPECT_EQ(MountTable().volumeOf(u"/x/y"_qs), u"/"_qs);
}

TEST(MountTable, ClassifiesNetworkAndUserVisibleMounts)
{
    const MountTable table = MountTable::parse(kFixture, u"/home/anna"_qs);
    QStringList visible;
    for (const Mount& m : table.userVisible())
        visible << m.mountPoint;
    EXPECT_EQ(visible, (QStringList{u"/"_qs, u"/media/anna/USB STICK"_qs,
                                    u"/run/media/anna"_qs + platform::decodeFileName("/Caf\xe9"),
                                    u"/mnt/nfs"_qs, u"/srv/share"_qs, u"/home/anna/remote"_qs}));

    EXPECT_TRUE(table.mountOf(u"/mnt/nfs/x"_qs)->isNetwork);
    EXPECT_TRUE(table.mountOf(u"/srv/share"_qs)->isNetwork);
    EXPECT_TRUE(table.mountOf(u"/home/anna/remote"_qs)->isNetwork);
    EXPECT_FALSE(table.mountOf(u"/media/anna/USB STICK"_qs)->isNetwork);
    EXPECT_FALSE(table.mountOf(u"/"_qs)->isNetwork);
}

TEST(MountTable, CurrentSystemTableHoldsTheRoot)
{
    const auto table = MountTable::current();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->volumeOf(u"/"_qs), u"/"_qs);
    ASSERT_TRUE(table->mountOf(u"/proc/self"_qs));
    EXPECT_EQ(table->mountOf(u"/proc/self"_qs)->fsType, u"proc"_qs);
    // Unchanged mounts give the same snapshot back without re-reading.
    EXPECT_EQ(MountTable::current(), table);
}

TEST(MountTable, ALocalVolumeThatAnsweredSlowlyCountsAsSlow)
{
    // /proc and /sys stand for two local volumes no other test lists.
    if (!MountTable::current()->mountOf(QStringLiteral("/proc/self"))
        || MountTable::current()->mountOf(QStringLiteral("/proc/self"))->mountPoint != QLatin1String("/proc"))
        GTEST_SKIP() << "no /proc mount";
    EXPECT_TRUE(MountTable::slowVolumeOf(QStringLiteral("/proc/self")).isEmpty());
    MountTable::noteFirstReply(QStringLiteral("/proc/self/fd"), MountTable::kSlowFirstReplyMs + 100);
    EXPECT_EQ(MountTable::slowVolumeOf(QStringLiteral("/proc/1")), QStringLiteral("/proc"));
    EXPECT_EQ(MountTable::firstReplyOf(QStringLiteral("/proc")), MountTable::kSlowFirstReplyMs + 100);
    // Only the first listing counts.
    MountTable::noteFirstReply(QStringLiteral("/proc"), 1);
    EXPECT_EQ(MountTable::firstReplyOf(QStringLiteral("/proc/2")), MountTable::kSlowFirstReplyMs + 100);

    MountTable::noteFirstReply(QStringLiteral("/sys/kernel"), 3);
    EXPECT_TRUE(MountTable::slowVolumeOf(QStringLiteral("/sys/kernel")).isEmpty()) << "a quick reply changes nothing";
}
