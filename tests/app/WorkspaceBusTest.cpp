// The workspace on a private session bus: handing over to a running one,
// one that does not answer, owning the names, and answering while the
// window's thread is busy.
#include "app/entry/WorkspaceBus.h"

#include "PostedDelivery.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

using namespace app::entry;

namespace {

// A running workspace as another process offers it: it answers Open on a
// thread of its own, since the test's thread waits in start().
class RunningWorkspace : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vantrelfd.Workspace")
public:
    QStringList received()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received;
    }

public Q_SLOTS:
    Q_SCRIPTABLE void Open(const QStringList& paths, bool openRecordField)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_received << paths << (openRecordField ? "record field" : "no record field");
    }

private:
    std::mutex m_lock;
    QStringList m_received;
};

QDBusMessage busCall(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", method);
    call.setArguments(arguments);
    return call;
}

class WorkspaceBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            GTEST_SKIP() << "dbus-daemon is needed (scripts/ensure-packages.sh installs it)";
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        ASSERT_TRUE(m_daemon.waitForStarted(5000));
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        ASSERT_FALSE(m_address.isEmpty());
        // The program's own connection is the process's session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }
    void TearDown() override
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    QDBusConnection other(const char* name) { return QDBusConnection::connectToBus(m_address, name); }

    QProcess m_daemon;
    QString m_address;
};

// One test, one process-wide session bus: the steps run in order.
TEST_F(WorkspaceBusTest, HandsOverOwnsAndAnswersAtOnce)
{
    const BusTimeouts timeouts{2000, 2000};
    LocationInbox inbox;
    QDBusConnection running = other("running");
    ASSERT_TRUE(running.isConnected());

    // Another process is the workspace: the places go to it.
    QThread runningThread;
    RunningWorkspace workspace;
    workspace.moveToThread(&runningThread);
    runningThread.start();
    ASSERT_TRUE(running.registerObject(kWorkspacePath, &workspace, QDBusConnection::ExportScriptableSlots));
    ASSERT_EQ(running.call(busCall("RequestName", {QString(kWorkspaceService), 4u})).arguments().value(0).toUInt(), 1u);
    {
        WorkspaceBus bus(&inbox, timeouts);
        QString note;
        EXPECT_EQ(bus.start({"/data/Store", "/tmp/a b.txt"}, true, &note), WorkspaceBus::Outcome::HandedOff)
            << note.toStdString();
        EXPECT_EQ(workspace.received(), QStringList({"/data/Store", "/tmp/a b.txt", "record field"}));
    }

    // It holds the name but answers nothing: this process starts alone.
    running.unregisterObject(kWorkspacePath);
    {
        WorkspaceBus bus(&inbox, timeouts);
        QString note;
        EXPECT_EQ(bus.start({"/data/Store"}, false, &note), WorkspaceBus::Outcome::Alone);
        EXPECT_TRUE(note.contains("did not answer")) << note.toStdString();
    }
    runningThread.quit();
    runningThread.wait();

    // Gone: this process takes both names.
    running.call(busCall("ReleaseName", {QString(kWorkspaceService)}));
    WorkspaceBus bus(&inbox, timeouts);
    QString note;
    ASSERT_EQ(bus.start({}, false, &note), WorkspaceBus::Outcome::Owner) << note.toStdString();
    EXPECT_TRUE(bus.ownsFileManager());

    // Calls are answered while this thread waits in a call of its own, as
    // a window busy with anything would; the requests reach the inbox
    // through its event loop afterwards.
    QDBusMessage open = QDBusMessage::createMethodCall(kWorkspaceService, kWorkspacePath, kWorkspaceInterface, "Open");
    open << QStringList{"/data/Order 1234"} << false;
    EXPECT_EQ(running.call(open, QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);
    QDBusMessage show = QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath, kFileManagerInterface,
                                                       "ShowItems");
    show << QStringList{"file:///data/Store/Readme.txt", "https://example.org/a.pdf"} << QString("startup-1");
    EXPECT_EQ(running.call(show, QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(inbox.isEmpty()) << "nothing reaches the window outside its event loop";
    ASSERT_TRUE(testenv::deliverPosted());
    const QList<LocationRequest> requests = inbox.take();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].kind, LocationRequest::Kind::Open);
    EXPECT_EQ(requests[0].paths, QStringList({"/data/Order 1234"}));
    EXPECT_EQ(requests[1].kind, LocationRequest::Kind::ShowItems);
    EXPECT_EQ(requests[1].paths, QStringList({"/data/Store/Readme.txt"}));
    EXPECT_EQ(requests[1].problems.size(), 1);
}

}  // namespace

#include "WorkspaceBusTest.moc"
