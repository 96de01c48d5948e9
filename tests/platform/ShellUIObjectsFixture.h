/*
 * SetUp puts a RecordingLauncher in place of the document launcher and creates the desktop folder,
 * and TearDown restores the launcher that was there before. folderAt parses a path to its
 * canonical list and binds it from the desktop. childrenOf parses names inside that folder into
 * one-item lists, and objectOf hands those lists to the folder's ShellUIObjectSource and casts the
 * result to the wanted interface. The free helpers work on raw byte paths, so names the locale
 * cannot decode still work.
 */
#pragma once

// Shared set-up of the UI-object tests: folders bound through the desktop
// (so absolute lists are real), a launcher that records instead of starting
// programs, and raw-name file helpers.
#include "RecordingLauncher.h"
#include "TestEnvironment.h"

#include "platform/folders/DesktopFolder.h"
#include "platform/namespace/Namespace.h"
#include "platform/namespace/ShellFolder.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/DocumentLauncher.h"
#include "platform/uiobjects/ShellUIObjects.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace uitest {

using testenv::RecordingLauncher;

inline QByteArray raw(const QString& path) { return QFile::encodeName(path); }

inline bool exists(const QByteArray& path)
{
    struct stat st;
    // lstat, so a dangling symbolic link still counts as existing.
    return ::lstat(path.constData(), &st) == 0;
}

inline QByteArray readAllOf(const QByteArray& path)
{
    QFile file(platform::decodeFileName(path));
    // A file that cannot be opened reads as "<missing>", which shows up as a mismatch in
    // comparisons.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeRaw(const QByteArray& path, const QByteArray& data = {})
{
    // A raw open() takes the byte name as is; O_CLOEXEC keeps the descriptor out of any program
    // started meanwhile.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, data.constData(), std::size_t(data.size())), data.size());
    ::close(fd);
}

class UIObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The launcher in place before is kept and restored in TearDown, so later tests get it
        // back.
        m_previous = platform::setDocumentLauncher(launcher);
        desktop = platform::createDesktopFolder();
    }
    void TearDown() override { platform::setDocumentLauncher(m_previous); }

    // The folder at `path`, bound from its canonical absolute list.
    platform::RefPtr<platform::ShellFolder> folderAt(const QByteArray& path)
    {
        platform::IdListPtr list;
        EXPECT_EQ(platform::parseAbsolutePath(path, list), 0) << path.constData();
        platform::RefPtr<platform::ShellFolder> folder;
        // On a parse failure the failure is recorded and a null folder is returned.
        if (list) {
            EXPECT_EQ(desktop->bindToObject(list.get(), folder), 0);
        }
        return folder;
    }

    // One-item lists of `names` in `folder`.
    static std::vector<platform::IdListPtr> childrenOf(platform::ShellFolder& folder, const QList<QByteArray>& names)
    {
        std::vector<platform::IdListPtr> items;
        for (const QByteArray& name : names) {
            platform::IdListPtr item;
            EXPECT_EQ(folder.parseDisplayName(platform::decodeFileName(name), item), 0) << name.constData();
            items.push_back(std::move(item));
        }
        return items;
    }

    template <class Wanted>
    platform::RefPtr<Wanted> objectOf(platform::ShellFolder& folder, const QList<QByteArray>& names,
                                      const QUuid& iid, int* error = nullptr)
    {
        const auto items = childrenOf(folder, names);
        std::vector<const platform::ItemIdList*> lists;
        for (const auto& item : items)
            lists.push_back(item.get());
        const auto source = platform::queryInterface<platform::ShellUIObjectSource>(&folder);
        EXPECT_TRUE(source);
        platform::RefPtr<platform::RefCounted> result;
        // Without a UI-object source the code is ENOTSUP. The returned pointer is null when the
        // object lacks the wanted interface.
        const int code = source ? source->uiObjectOf(nullptr, lists, iid, result) : ENOTSUP;
        if (error)
            *error = code;
        return platform::queryInterface<Wanted>(result);
    }

    // Installed by SetUp; tests read its startedWith and opened records.
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    platform::RefPtr<platform::ShellFolder2> desktop;
    testenv::TempTree tree;
    // Members initialize in declaration order, so tree already exists when root takes its path.
    QByteArray root = raw(tree.path());

private:
    std::shared_ptr<platform::DocumentLauncher> m_previous;
};

}  // namespace uitest
