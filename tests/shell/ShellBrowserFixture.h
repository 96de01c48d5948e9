#pragma once

// Shared set-up of the shell browser tests: the engine runs for each test,
// and a fresh folder holds what a test builds.
#include "ShellEngineTest.h"
#include "TestEnvironment.h"

#include "platform/posix/FileNameCodec.h"
#include "shell/ShellBrowser.h"
#include "shell/ShellEngine.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class ShellBrowserTest : public ShellEngineTest {
protected:
    // The tree's path with the trailing '/' that Folder reads back.
    QString folderText() const { return tree.path() + QLatin1Char('/'); }

    // In-folder display names of every object NextObject yields.
    static QSet<QString> listNames(shell::TShellBrowser& browser)
    {
        QSet<QString> names;
        browser.RestartEnumeration();
        while (browser.NextObject())
            names.insert(browser.DisplayName(true));
        return names;
    }

    // A file whose name is raw bytes (TempTree names go through QFile, which
    // cannot make a name that is no UTF-8).
    QString createRawFile(const QByteArray& name, const QByteArray& data = {}) const
    {
        const QByteArray path = QFile::encodeName(tree.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, data.constData(), std::size_t(data.size())), data.size());
            ::close(fd);
        }
        return platform::decodeFileName(path);
    }
    static void setModified(const QString& path, const QDateTime& time)
    {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(time.toSecsSinceEpoch()), 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, platform::encodeFileName(path).constData(), times, 0), 0);
    }

    testenv::TempTree tree;
};
