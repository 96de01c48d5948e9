/*
 * Turns a Session into JSON and back, and writes it to and reads it from a file. sessionToJson
 * writes a version number, the window's place, the panels and the active panel. sessionFromJson
 * checks each value against fixed bounds and forms, rejects the whole file at the first fault and
 * names that fault in *problem. Every path and name goes through encodePath and decodePath as
 * percent-escaped bytes. writeSession makes missing parent folders and writes through QSaveFile,
 * readSession caps the file's size and reports failures on stderr, and placeOnScreens fits a
 * restored window onto a screen.
 */
#include "app/session/SessionFile.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace app {

namespace {

// sessionFromJson accepts only this exact version.
constexpr int kVersion = 1;
// Bounds of a believable session; beyond them the file is not ours.
constexpr int kMaxPanels = 64;
constexpr int kMaxCoordinate = 1 << 16;
constexpr int kMaxColumnWidth = 1 << 14;
// Caps both the number of column widths and the sort column, which must lie in 0..64.
constexpr int kMaxColumns = 65;  // shell columns 0..64
// 64 MiB, checked before the file is read into memory.
constexpr qsizetype kMaxFileSize = 64 << 20;

const char* viewName(PanelView view)
{
    switch (view) {
    case PanelView::List: return "list";
    case PanelView::Details: return "details";
    case PanelView::Thumbnails: return "thumbnails";
    case PanelView::Icons: break;
    }
    // Icons, and any value outside the switch, end here, so every path returns a name.
    return "icons";
}

// Names are bytes: "/" stays readable, everything outside plain ASCII
// letters and digits is a %XX escape of the name's own byte.
QString encodePath(const QString& path)
{
    // QByteArray::toPercentEncoding leaves letters, digits and "-._~" as they are and keeps "/"
    // through the exclude list; a space becomes "%20" and byte 0xE9 becomes "%E9".
    return QString::fromLatin1(platform::encodeFileName(path).toPercentEncoding("/"));
}

// Reads a value of encodePath's form; anything else (a raw character beyond
// ASCII, a broken escape) is not.
bool decodePath(const QJsonValue& value, QString& out)
{
    if (!value.isString())
        return false;
    const QString text = value.toString();
    // Spaces, control characters and anything beyond ASCII are refused; encodePath never writes
    // them, since it escapes them all.
    for (const QChar c : text)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    const QByteArray escaped = text.toLatin1();
    // Each '%' needs two hex digits after it: a trailing "%4" or a "%zz" fails.
    for (qsizetype i = escaped.indexOf('%'); i >= 0; i = escaped.indexOf('%', i + 1))
        if (i + 2 >= escaped.size() || !std::isxdigit(uchar(escaped[i + 1])) || !std::isxdigit(uchar(escaped[i + 2])))
            return false;
    const QByteArray bytes = QByteArray::fromPercentEncoding(escaped);
    // A NUL byte cannot be part of a file name, so an escaped "%00" is refused.
    if (bytes.contains('\0'))
        return false;
    out = platform::decodeFileName(bytes);
    return true;
}

bool isAbsolutePath(const QString& path) { return path.startsWith(QLatin1Char('/')); }

bool isName(const QString& name)
{
    // A selected item is one entry of its folder: no slash, and neither "." nor "..".
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

bool sameOrBelow(const QString& path, const QString& folder)
{
    if (path == folder)
        return true;
    // The added slash keeps "/a/bc" from counting as below "/a/b".
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

bool readInt(const QJsonObject& object, const char* key, int low, int high, int& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The negated range test also refuses NaN; the floor test refuses fractions such as 2.5.
    if (!(d >= low && d <= high) || d != std::floor(d))
        return false;
    out = int(d);
    return true;
}

bool readBool(const QJsonObject& object, const char* key, bool& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

bool readView(const QJsonValue& value, PanelView& out)
{
    // The view is compared as a JSON string with each of the four names in turn; any other value,
    // a number included, fails.
    for (PanelView view : {PanelView::Icons, PanelView::List, PanelView::Details, PanelView::Thumbnails})
        if (value == QJsonValue(QLatin1String(viewName(view)))) {
            out = view;
            return true;
        }
    return false;
}

QJsonObject panelToJson(const PanelSession& panel)
{
    QJsonArray widths;
    for (int w : panel.columnWidths)
        widths.append(w);
    QJsonArray selection;
    for (const QString& name : panel.selection)
        selection.append(encodePath(name));
    // The title goes through encodePath like the paths, so its bytes come back unchanged too.
    return QJsonObject{
        {QStringLiteral("record"), encodePath(panel.record)},
        {QStringLiteral("title"), encodePath(panel.title)},
        {QStringLiteral("folder"), encodePath(panel.folder)},
        {QStringLiteral("width"), panel.width},
        {QStringLiteral("view"), QLatin1String(viewName(panel.view))},
        {QStringLiteral("sortColumn"), panel.sortColumn},
        {QStringLiteral("sortDescending"), panel.sortDescending},
        {QStringLiteral("columnWidths"), widths},
        {QStringLiteral("selection"), selection},
    };
}

// Each reader names what is wrong; the first fault decides.
QString panelFromJson(const QJsonValue& value, PanelSession& panel)
{
    if (!value.isObject())
        return QStringLiteral("a panel is not an object");
    const QJsonObject o = value.toObject();
    if (!decodePath(o.value(QLatin1String("record")), panel.record) || !isAbsolutePath(panel.record))
        return QStringLiteral("a record folder is not an absolute path");
    if (!decodePath(o.value(QLatin1String("title")), panel.title))
        return QStringLiteral("a panel title is not text");
    if (!decodePath(o.value(QLatin1String("folder")), panel.folder) || !sameOrBelow(panel.folder, panel.record))
        return QStringLiteral("a shown folder is not inside its record");
    const QJsonValue width = o.value(QLatin1String("width"));
    // The width must lie in (0, 1]: 0 is refused, 1 means the whole width.
    if (!width.isDouble() || !(width.toDouble() > 0 && width.toDouble() <= 1))
        return QStringLiteral("a panel width is not a share of the window");
    panel.width = width.toDouble();
    if (!readView(o.value(QLatin1String("view")), panel.view))
        return QStringLiteral("a view is none of icons, list, details, thumbnails");
    if (!readInt(o, "sortColumn", 0, kMaxColumns - 1, panel.sortColumn) ||
        !readBool(o, "sortDescending", panel.sortDescending))
        return QStringLiteral("a sort order is not a column and a direction");
    const QJsonValue widths = o.value(QLatin1String("columnWidths"));
    if (!widths.isArray() || widths.toArray().size() > kMaxColumns)
        return QStringLiteral("column widths are not a list of columns");
    panel.columnWidths.clear();
    for (const QJsonValue& w : widths.toArray()) {
        // A value that is no number becomes -1 and so fails the range test as well.
        const double d = w.toDouble(-1);
        if (!w.isDouble() || !(d >= 0 && d <= kMaxColumnWidth) || d != std::floor(d))
            return QStringLiteral("a column width is not a width");
        panel.columnWidths.append(int(d));
    }
    const QJsonValue selection = o.value(QLatin1String("selection"));
    if (!selection.isArray())
        return QStringLiteral("a selection is not a list of names");
    panel.selection.clear();
    for (const QJsonValue& n : selection.toArray()) {
        QString name;
        if (!decodePath(n, name) || !isName(name))
            return QStringLiteral("a selected name is not a name");
        panel.selection.append(name);
    }
    return {};
}

// The folder and whatever is missing above it, made 0700 as the XDG base
// directory rules ask for the state home.
bool makeFolders(const QByteArray& path)
{
    struct stat st;
    // A path that exists succeeds only if it is a folder.
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Errors other than a missing path, such as EACCES, stop the walk.
    if (errno != ENOENT)
        return false;
    const qsizetype slash = path.lastIndexOf('/');
    // Parents are made first by recursion; for "/a" the slash is at 0, so nothing above it is
    // tried and only "/a" is made.
    if (slash > 0 && !makeFolders(path.left(slash)))
        return false;
    // EEXIST counts as success, for a folder made by someone else in the meantime.
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

QString stateFolder()
{
    return platform::decodeFileName(platform::posix::xdgStateHome()) + QStringLiteral("/vantrelfd");
}

QString sessionFilePath() { return stateFolder() + QStringLiteral("/session.json"); }

QByteArray sessionToJson(const Session& session)
{
    QJsonArray panels;
    for (const PanelSession& panel : session.panels)
        panels.append(panelToJson(panel));
    const QJsonObject root{
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("window"), QJsonObject{{QStringLiteral("x"), session.window.x()},
                                               {QStringLiteral("y"), session.window.y()},
                                               {QStringLiteral("width"), session.window.width()},
                                               {QStringLiteral("height"), session.window.height()},
                                               {QStringLiteral("maximized"), session.maximized}}},
        {QStringLiteral("panels"), panels},
        {QStringLiteral("activePanel"), session.activePanel},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<Session> sessionFromJson(const QByteArray& json, QString* problem)
{
    // The message is stored only when the caller passed a place for it.
    const auto fail = [problem](const QString& why) -> std::optional<Session> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(QStringLiteral("not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        return fail(QStringLiteral("not a session"));
    const QJsonObject root = document.object();
    // The version is compared as a JSON value, so 1 and 1.0 pass and "1" fails.
    if (root.value(QLatin1String("version")) != QJsonValue(kVersion))
        return fail(QStringLiteral("not a session of this version"));
    Session session;
    // A missing or non-object window gives an empty object, whose x fails readInt.
    const QJsonObject window = root.value(QLatin1String("window")).toObject();
    int x = 0, y = 0, width = 0, height = 0;
    if (!readInt(window, "x", -kMaxCoordinate, kMaxCoordinate, x) ||
        !readInt(window, "y", -kMaxCoordinate, kMaxCoordinate, y) ||
        !readInt(window, "width", 1, kMaxCoordinate, width) ||
        !readInt(window, "height", 1, kMaxCoordinate, height) || !readBool(window, "maximized", session.maximized))
        return fail(QStringLiteral("the window's place is not a place on a screen"));
    session.window = QRect(x, y, width, height);
    const QJsonValue panels = root.value(QLatin1String("panels"));
    if (!panels.isArray() || panels.toArray().size() > kMaxPanels)
        return fail(QStringLiteral("the panels are not a list of panels"));
    for (const QJsonValue& value : panels.toArray()) {
        PanelSession panel;
        // The first faulty panel ends the read with that panel's own message.
        if (const QString why = panelFromJson(value, panel); !why.isEmpty())
            return fail(why);
        session.panels.append(panel);
    }
    // The range follows the panel count: with no panels only -1 passes, with three panels -1 to 2.
    if (!readInt(root, "activePanel", -1, int(session.panels.size()) - 1, session.activePanel))
        return fail(QStringLiteral("the active panel is none of the panels"));
    return session;
}

bool writeSession(const Session& session, const QString& path, QString* error)
{
    const QByteArray bytes = platform::encodeFileName(path);
    const qsizetype slash = bytes.lastIndexOf('/');
    // With no slash, or one at position 0, no folder is made.
    if (slash > 0 && !makeFolders(bytes.left(slash))) {
        if (error)
            *error = QStringLiteral("cannot make the folder: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QSaveFile file(path);
    // QSaveFile replaces the file only at commit, after all bytes are written; on any failure the
    // old session stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(sessionToJson(session)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<Session> readSession(const QString& path)
{
    QFile file(path);
    // A missing file is the normal first start: no session and no line on stderr.
    if (!file.exists())
        return std::nullopt;
    QString problem;
    std::optional<Session> session;
    if (!file.open(QIODevice::ReadOnly))
        problem = file.errorString();
    else if (file.size() > kMaxFileSize)
        problem = QStringLiteral("too large to be a session");
    else
        session = sessionFromJson(file.readAll(), &problem);
    if (!session)
        std::fprintf(stderr, "vantrelfd: the last session is not restored: %s: %s\n",
                     platform::encodeFileName(path).constData(), qPrintable(problem));
    return session;
}

QRect placeOnScreens(const QRect& window, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return window;
    // A window that overlaps no screen goes to the first one.
    QRect screen = screens.first();
    qint64 most = 0;
    for (const QRect& s : screens) {
        const QRect common = s.intersected(window);
        // The area is computed in 64 bits so a large width times height cannot overflow; a
        // rectangle that misses the screen gives 0.
        const qint64 area = qint64(common.width()) * common.height();
        if (area > most) {
            most = area;
            screen = s;
        }
    }
    // The size is bounded first so the moves below can fit the whole window: 3000×1000 at (100,
    // 50) on a 1920×1080 screen at the origin becomes 1920×1000, and moving its right edge onto
    // 1919 brings its left edge to 0.
    QRect placed(window.topLeft(), window.size().boundedTo(screen.size()));
    if (placed.right() > screen.right())
        placed.moveRight(screen.right());
    if (placed.bottom() > screen.bottom())
        placed.moveBottom(screen.bottom());
    // The left and top moves come last, so when a window sticks out on both sides its top-left
    // corner lies on the screen.
    if (placed.left() < screen.left())
        placed.moveLeft(screen.left());
    if (placed.top() < screen.top())
        placed.moveTop(screen.top());
    return placed;
}

}  // namespace app
