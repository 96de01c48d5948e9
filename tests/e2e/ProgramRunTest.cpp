// Runs the built program under a private Xvfb display, as a user would start
// it, and ends it the way a session manager does (SIGTERM).
#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()
            || QStandardPaths::findExecutable("xwininfo").isEmpty())
            GTEST_SKIP() << "Xvfb and xwininfo are needed (scripts/ensure-packages.sh installs them)";
        // Xvfb chooses a free display itself and reports its number.
        m_xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        ASSERT_TRUE(m_xvfb.waitForStarted(5000));
        QDeadlineTimer deadline(10000);
        while (!m_xvfb.canReadLine() && !deadline.hasExpired())
            m_xvfb.waitForReadyRead(200);
        const QByteArray number = m_xvfb.readLine().trimmed();
        ASSERT_FALSE(number.isEmpty()) << "Xvfb reported no display";
        m_display = ":" + QString::fromLatin1(number);
    }

    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(5000);
        }
    }

    void startProgram(const QString& path, const QString& home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home);
        env.remove("XDG_CONFIG_HOME");  // the desktop comes from HOME/.config/user-dirs.dirs
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(path, {});
        ASSERT_TRUE(m_program.waitForStarted(5000));
    }

    QString xwininfo(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        p.setProcessEnvironment(env);
        p.start("xwininfo", args);
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The id of the first mapped top-level window with that name, or empty.
    QString waitForWindow(const QString& name, int ms = 20000)
    {
        const QRegularExpression line("^\\s*(0x[0-9a-f]+) \"" + QRegularExpression::escape(name) + "\"",
                                      QRegularExpression::MultilineOption);
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && m_program.state() == QProcess::Running) {
            // Qt also makes small unmapped helper windows named after the program.
            auto matches = line.globalMatch(xwininfo({"-root", "-children"}));
            while (matches.hasNext()) {
                const QString id = matches.next().captured(1);
                if (xwininfo({"-id", id}).contains("IsViewable"))
                    return id;
            }
            QThread::msleep(100);
        }
        return {};
    }

    void expectCleanExitOnSigterm()
    {
        m_program.terminate();
        ASSERT_TRUE(m_program.waitForFinished(15000)) << "the program did not end on SIGTERM";
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program.exitCode(), 0);
    }

    QProcess m_xvfb;
    QProcess m_program;
    QString m_display;
};

}  // namespace

TEST_F(ProgramRun, OpensTheWorkspaceWindowAndEndsCleanly)
{
    const QString program = testenv::binDir() + "/vantrelfd";
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    ASSERT_TRUE(QFile::exists(testenv::binDir() + "/VantrelFD/Order 1234"));
    testenv::TempTree home;
    startProgram(program, home.path());

    const QString window = waitForWindow("Form3");
    ASSERT_FALSE(window.isEmpty()) << "no window \"Form3\" appeared";
    const QString info = xwininfo({"-id", window});
    EXPECT_TRUE(info.contains(QRegularExpression("Width: 941\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Height: 665\\b"))) << info.toStdString();

    expectCleanExitOnSigterm();
}

// A copy of the program with no workspace beside it and none on the desktop
// shows the error box before its window, and still ends cleanly.
TEST_F(ProgramRun, WithoutAWorkspaceShowsTheErrorFirstAndStillEndsCleanly)
{
    testenv::TempTree place;
    const QString copy = place.createDir("bin") + "/vantrelfd";
    ASSERT_TRUE(QFile::copy(testenv::binDir() + "/vantrelfd", copy));
    place.createDir("home/Desktop");
    startProgram(copy, place("home"));

    EXPECT_FALSE(waitForWindow("vantrelfd").isEmpty()) << "no error box appeared";
    EXPECT_TRUE(waitForWindow("Form3", 500).isEmpty()) << "the window came before the error box";
    expectCleanExitOnSigterm();
}
