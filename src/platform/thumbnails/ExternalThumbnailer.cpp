/*
 * Makes thumbnails with external programs described by *.thumbnailer files. execFor reads those
 * files from the XDG data folders, or from folders a test planted, into a MIME type to Exec map
 * kept in a mutex-guarded registry. The map is scanned again when the folder list changes. make
 * expands the Exec line with thumbnailerCommand and forks the program into its own session under a
 * memory limit. It polls for the child until a deadline, killing it when the time runs out, and
 * decodes the PNG the child wrote into a temporary folder. The time and memory limits are atomics,
 * so setters and make may run on different threads.
 */
#include "platform/thumbnails/ExternalThumbnailer.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/thumbnails/ImageThumbnailer.h"
#include "platform/thumbnails/ThumbnailCache.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// Set through setTimeLimitMs and setMemoryLimit, which put back the defaults for zero or negative
// values.
std::atomic<int> g_timeLimitMs{ExternalThumbnailers::kDefaultTimeLimitMs};
std::atomic<std::int64_t> g_memoryLimit{ExternalThumbnailers::kDefaultMemoryLimit};

struct Registry {
    std::mutex lock;
    QStringList plantedFolders;  // set by a test; empty: the environment's
    QStringList scannedFolders;
    // False forces the next execFor to scan again; setFolders clears it.
    bool scanned = false;
    QHash<QString, QString> execOfType;  // MIME type -> Exec line
};

Registry& registry()
{
    static Registry r;
    return r;
}

QStringList environmentFolders()
{
    QStringList roots;
    // An unset or relative XDG_DATA_HOME falls back to HOME/.local/share, and relative entries of
    // XDG_DATA_DIRS are dropped.
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = qEnvironmentVariable("HOME") + QStringLiteral("/.local/share");
    roots << home;
    QStringList dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (dirs.isEmpty())
        dirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString& dir : std::as_const(dirs))
        if (QDir::isAbsolutePath(dir))
            roots << dir;
    QStringList folders;
    for (const QString& root : std::as_const(roots))
        folders << root + QStringLiteral("/thumbnailers");
    // Removing duplicates keeps the first occurrence, so the user's folder stays ahead of the
    // system ones. Earlier folders win a type because readThumbnailerFile never replaces a type
    // already taken.
    folders.removeDuplicates();
    return folders;
}

// A value of a desktop-entry key with its escapes (\s \n \t \r \\) undone.
QString unescapedValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end of a value is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        default: out += u'\\'; out += next; break;  // left for the Exec splitter (\" \$ ...)
        }
    }
    return out;
}

// Reads the [Thumbnailer Entry] group of one file into `execOfType`, types
// already taken by an earlier file staying with it.
void readThumbnailerFile(const QString& path, QHash<QString, QString>& execOfType)
{
    QFile file(path);
    // Files over 64 KiB are ignored unread. The size is taken by path, before the file is opened.
    if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
        return;
    QString group, exec, tryExec;
    QStringList types;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Any group header switches groups, and keys count only inside "[Thumbnailer Entry]". A
        // repeated key replaces the earlier value, and localised keys such as "Exec[de]" match
        // none of the three.
        if (line.startsWith(u'[')) {
            group = line;
            continue;
        }
        if (group != QLatin1String("[Thumbnailer Entry]"))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without '=' and lines whose key would be empty.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec"))
            exec = unescapedValue(value);
        else if (key == QLatin1String("TryExec"))
            tryExec = unescapedValue(value);
        else if (key == QLatin1String("MimeType"))
            types = value.split(u';', Qt::SkipEmptyParts);
    }
    if (exec.isEmpty())
        return;
    // The entry is dropped when TryExec is neither found on PATH nor an absolute path to an
    // executable.
    if (!tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty()
        && !(QDir::isAbsolutePath(tryExec) && QFileInfo(tryExec).isExecutable()))
        return;
    for (const QString& type : std::as_const(types))
        if (!execOfType.contains(type.trimmed()))
            execOfType.insert(type.trimmed(), exec);
}

QString execFor(const QString& mimeType)
{
    Registry& r = registry();
    const std::lock_guard guard(r.lock);
    // The folder list is computed afresh on every call, so a changed environment causes a rescan.
    // The scan runs under the lock, so concurrent callers wait for it.
    const QStringList folders = r.plantedFolders.isEmpty() ? environmentFolders() : r.plantedFolders;
    if (!r.scanned || folders != r.scannedFolders) {
        r.execOfType.clear();
        for (const QString& folder : folders) {
            QDir dir(folder);
            // Within a folder by name, so the same files give the same choice.
            const QStringList names = dir.entryList({QStringLiteral("*.thumbnailer")}, QDir::Files, QDir::Name);
            for (const QString& name : names)
                readThumbnailerFile(dir.filePath(name), r.execOfType);
        }
        r.scannedFolders = folders;
        r.scanned = true;
    }
    // Empty when no file claims the type.
    return r.execOfType.value(mimeType);
}

QString programPath(const QString& program)
{
    // A name with a slash must itself be an executable regular file; a bare name is searched on
    // PATH.
    if (program.contains(u'/'))
        return QFileInfo(program).isExecutable() && QFileInfo(program).isFile() ? program : QString();
    return QStandardPaths::findExecutable(program);
}

// Fork and exec with nothing but async-signal-safe calls in the child: a
// session of its own (so the whole of it can be killed), the address-space
// limit, no core file, /dev/null for the standard streams.
pid_t spawn(const std::vector<std::string>& arguments, std::int64_t memoryLimit)
{
    // argv points into `arguments` and is built before the fork, so the child never allocates.
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // The parent gets the child's pid or -1 here; only the child goes on.
    if (pid != 0)
        return pid;
    ::setsid();
    // What the forking worker blocked or ignored is not the thumbnailer's
    // business (a shell script waits for its helpers through SIGCHLD).
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGCHLD, SIG_DFL);
    // Soft and hard limits are equal, so the child cannot raise its address space again.
    const rlimit space {rlim_t(memoryLimit), rlim_t(memoryLimit)};
    ::setrlimit(RLIMIT_AS, &space);
    const rlimit core {0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // If /dev/null opened as 0, 1 or 2 it is still in use as a standard stream, so only a
        // higher descriptor is closed.
        if (null > 2)
            ::close(null);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Waits for `pid` until the deadline; true with its status when it ended.
bool waitUntil(pid_t pid, const QDeadlineTimer& deadline, int* status)
{
    // Polls with a growing pause (1, 2, 4 ms, up to 20) that is at least 1 ms and never longer
    // than the time left. waitpid answering 0 means the child still runs.
    int pauseMs = 1;
    for (;;) {
        const pid_t done = ::waitpid(pid, status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return true;  // not ours to wait for any more; treat as ended
        if (deadline.hasExpired())
            return false;
        QThread::msleep(std::min<qint64>(pauseMs, std::max<qint64>(1, deadline.remainingTime())));
        pauseMs = std::min(pauseMs * 2, 20);
    }
}

}  // namespace

void ExternalThumbnailers::setFolders(const QStringList& folders)
{
    Registry& r = registry();
    const std::lock_guard guard(r.lock);
    r.plantedFolders = folders;
    r.scanned = false;
}

QStringList ExternalThumbnailers::folders()
{
    Registry& r = registry();
    const std::lock_guard guard(r.lock);
    return r.plantedFolders.isEmpty() ? environmentFolders() : r.plantedFolders;
}

// Zero or negative values restore the default.
void ExternalThumbnailers::setTimeLimitMs(int ms) { g_timeLimitMs = ms > 0 ? ms : kDefaultTimeLimitMs; }
int ExternalThumbnailers::timeLimitMs() { return g_timeLimitMs; }
void ExternalThumbnailers::setMemoryLimit(std::int64_t bytes) { g_memoryLimit = bytes > 0 ? bytes : kDefaultMemoryLimit; }
std::int64_t ExternalThumbnailers::memoryLimit() { return g_memoryLimit; }

bool ExternalThumbnailers::hasFor(const QString& mimeType)
{
    const QString exec = execFor(mimeType);
    if (exec.isEmpty())
        return false;
    // Expanded with empty fields only to learn which program the Exec line names.
    const QStringList command = thumbnailerCommand(exec, {}, {}, {}, 0);
    return !command.isEmpty() && !programPath(command.first()).isEmpty();
}

QImage ExternalThumbnailers::make(const QString& path, const QString& mimeType, int edge, QSize box,
                                  ThumbnailError* why)
{
    const QString exec = execFor(mimeType);
    if (exec.isEmpty()) {
        *why = ThumbnailError::UnknownType;
        return {};
    }
    // QTemporaryDir removes the folder and the output with it when `work` goes out of scope, which
    // happens after the child has been waited for.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/vantrel-thumbnailer-XXXXXX"));
    if (!work.isValid()) {
        *why = ThumbnailError::CannotOpen;
        return {};
    }
    const QByteArray raw = encodeFileName(path);
    // The child's arguments are bytes made from UTF-8; a name that is not
    // UTF-8 reaches it through a link of a plain name.
    QString input = path;
    // For example, a name with an undecodable byte but suffix "jpg" is reached through the link
    // "input.jpg". The suffix is kept only when it is valid UTF-8 itself.
    if (path.toUtf8() != raw) {
        const QString suffix = QFileInfo(path).suffix();
        input = work.filePath(QStringLiteral("input") + (suffix.isEmpty() || suffix.toUtf8() != encodeFileName(suffix)
                                                             ? QString() : QLatin1Char('.') + suffix));
        if (::symlink(raw.constData(), QFile::encodeName(input).constData()) != 0) {
            *why = ThumbnailError::CannotOpen;
            return {};
        }
    }
    const QString output = work.filePath(QStringLiteral("thumbnail.png"));
    // The URI is made from the raw bytes, so it names the real file even when the input is the
    // link.
    const QStringList command =
        thumbnailerCommand(exec, input, output, QString::fromLatin1(ThumbnailCache::fileUri(raw)), edge);
    // execv does not search PATH, so the first word is replaced by the resolved path.
    const QString program = command.isEmpty() ? QString() : programPath(command.first());
    if (program.isEmpty()) {
        *why = ThumbnailError::UnknownType;
        return {};
    }
    std::vector<std::string> arguments {program.toStdString()};
    for (qsizetype i = 1; i < command.size(); ++i)
        arguments.push_back(command.at(i).toStdString());

    // The deadline starts before the fork, so the time to start the program counts too.
    QDeadlineTimer deadline(timeLimitMs());
    const pid_t pid = spawn(arguments, memoryLimit());
    if (pid < 0) {
        *why = ThumbnailError::CannotOpen;
        return {};
    }
    int status = 0;
    if (!waitUntil(pid, deadline, &status)) {
        // The child leads its own session: its helpers go with it.
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        // The blocking wait reaps the killed child so that no zombie is left; it is retried after
        // EINTR.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        *why = ThumbnailError::TimedOut;
        return {};
    }
    // A non-zero exit or a death by signal, for example from the memory limit, counts as a failed
    // file.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = ThumbnailError::Corrupt;
        return {};
    }
    QFile picture(output);
    if (!picture.exists() || picture.size() == 0) {
        *why = ThumbnailError::Corrupt;
        return {};
    }
    if (picture.size() > kMaxOutputBytes) {
        *why = ThumbnailError::TooLarge;
        return {};
    }
    if (!picture.open(QIODevice::ReadOnly)) {
        *why = ThumbnailError::CannotOpen;
        return {};
    }
    // readImageForThumbnail decodes into `box` and sets `why` itself.
    return readImageForThumbnail(&picture, box, why);
}

QStringList thumbnailerCommand(const QString& exec, const QString& input, const QString& output,
                               const QString& uri, int size)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    // Outside quotes, blanks end an argument and % codes are expanded. Inside quotes, a backslash
    // takes the next character literally and codes are expanded too. inArgument records whether an
    // argument has begun, so `""` gives an empty argument while an unknown code on its own gives
    // none. For `conv %i "%o" %x`, the result is conv, the input and the output.
    bool quoted = false;
    // Whether the code stands for something; codes of other kinds of
    // entries mean nothing here and are dropped.
    auto field = [&](QChar code) {
        switch (code.unicode()) {
        case 'i': current += input; return true;
        case 'o': current += output; return true;
        case 'u': current += uri; return true;
        case 's': current += QString::number(size); return true;
        case '%': current += u'%'; return true;
        default: return false;
        }
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size()) {
                current += exec.at(++i);
            } else if (c == u'%' && i + 1 < exec.size()) {
                field(exec.at(++i));
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t') {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else if (c == u'%' && i + 1 < exec.size()) {
            // A '%' as the last character fails the length test and is kept literally by the last
            // branch.
            if (field(exec.at(++i)))
                inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // An unclosed quote gives an empty list, which the callers treat as no usable program.
    if (quoted)
        return {};
    if (inArgument)
        arguments << current;
    return arguments;
}

}  // namespace platform
