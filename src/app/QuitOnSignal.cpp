/*
 * Turns SIGTERM, SIGINT and SIGHUP into an exit of the event loop through a self-pipe: the handler
 * writes one byte to a socket pair, and a notifier on the other end calls onSignal on the UI
 * thread. The pipe and the requested flag are file-scope, so only the first instance installs
 * handlers; a later instance, or one whose socketpair fails, keeps no notifier and does nothing on
 * destruction.
 */
#include "app/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

namespace {

int g_pipe[2] = {-1, -1};
bool g_requested = false;

void handleSignal(int)
{
    const char byte = 1;
    // errno is saved because write may change it while the interrupted code depends on it.
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent)
{
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignal::onSignal);

    struct sigaction action {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by the signal are restarted instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

bool QuitOnSignal::requested() { return g_requested; }

QuitOnSignal::~QuitOnSignal()
{
    if (!m_notifier)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitOnSignal::onSignal()
{
    char buffer[16];
    // Drains up to 16 pending bytes so that several signals lead to one exit.
    [[maybe_unused]] const ssize_t n = ::read(g_pipe[0], buffer, sizeof buffer);
    g_requested = true;
    // exit() rather than quit(): it also ends a modal box's loop, which a
    // quit request would wait for the user to close.
    QCoreApplication::exit(0);
}

}  // namespace app
