// Shared main of every test executable: a private HOME and XDG directories
// first, then a QApplication (headless unless a display is asked for), then
// GoogleTest.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestEnvironment.h"

#include <cstdlib>

namespace {

void makePrivateHome(const QTemporaryDir& root)
{
    const QString home = root.path();
    const struct {
        const char* variable;
        const char* relative;
    } dirs[] = {
        {"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"},
        {"XDG_CACHE_HOME", ".cache"},   {"XDG_STATE_HOME", ".local/state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    qputenv("HOME", home.toLocal8Bit());
    for (const auto& d : dirs) {
        const QString path = QDir(home).filePath(d.relative);
        QDir().mkpath(path);
        qputenv(d.variable, path.toLocal8Bit());
    }
    QFile::setPermissions(QDir(home).filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* name : {"Desktop", "Documents", "Pictures", "Music", "Videos", "Templates",
                             "Public", "Downloads"})
        QDir(home).mkpath(name);
}

// Applications installed on the machine would show in Open With and make
// menus differ from one machine to the next: the tests see the system's
// MIME database and icons through folders of their own, and no application
// but those a test installs in its XDG_DATA_HOME. Links only: removing the
// private home never follows them.
void hideInstalledApplications(const QString& home)
{
    QStringList dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (dirs.isEmpty())
        dirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    QStringList mirrors;
    for (int i = 0; i < dirs.size(); ++i) {
        const QString mirror = QDir(home).filePath(QStringLiteral("system-data/%1").arg(i));
        QDir().mkpath(mirror);
        for (const char* part : {"mime", "icons", "pixmaps"}) {
            const QString source = QDir(dirs[i]).filePath(QLatin1String(part));
            if (QFileInfo::exists(source))
                QFile::link(source, QDir(mirror).filePath(QLatin1String(part)));
        }
        mirrors << mirror;
    }
    qputenv("XDG_DATA_DIRS", mirrors.join(QLatin1Char(':')).toLocal8Bit());
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + "/vantrel-test-home-XXXXXX");
    if (!root.isValid())
        return 2;
    makePrivateHome(root);
    hideInstalledApplications(root.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    root.setAutoRemove(false);
    testenv::removeTree(root.path());
    return result;
}
