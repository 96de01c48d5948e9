#pragma once

// The workspace as the user left it, as plain data, and the file that keeps
// it between runs: $XDG_STATE_HOME/vantrelfd/session.json. No widgets here:
// the window turns itself into a Session on closing and back on starting.
//
// Paths and names are whole (decodeFileName form, see docs/platform.md): in
// the file they are the percent-encoded bytes of the name, so a name that is
// no UTF-8 comes back as the same bytes.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

enum class PanelView { Icons, List, Details, Thumbnails };

struct PanelSession {
    QString record;  // the record folder the panel is rooted at
    QString title;
    QString folder;  // the folder shown: the record folder or one below it
    // Share of the panel host's width, 0 < width <= 1.
    double width = 1;
    PanelView view = PanelView::Icons;
    int sortColumn = 0;
    bool sortDescending = false;
    QList<int> columnWidths;  // of the details columns, left to right
    QStringList selection;    // names of the selected items in `folder`

    bool operator==(const PanelSession&) const = default;
};

struct Session {
    QRect window;  // the window's normal (not maximised) frame-less geometry
    bool maximized = false;
    QList<PanelSession> panels;  // left to right
    int activePanel = -1;        // index into panels, -1 for none

    bool operator==(const Session&) const = default;
};

// $XDG_STATE_HOME/vantrelfd (~/.local/state/vantrelfd when XDG_STATE_HOME is
// unset or not absolute).
QString stateFolder();
QString sessionFilePath();

QByteArray sessionToJson(const Session& session);
// The session of a file's contents; nothing, with *problem saying why, when
// the contents are damaged or not a session of ours.
std::optional<Session> sessionFromJson(const QByteArray& json, QString* problem);

// Writes the file by rename (a crash never leaves half a session); makes the
// folders on the way (0700). False with *error when it could not.
bool writeSession(const Session& session, const QString& path, QString* error);
// The session kept in the file; nothing when there is none. A file that
// cannot be read or is damaged is passed over with one line on stderr.
std::optional<Session> readSession(const QString& path);

// Where a window of that geometry goes so that all of it lies on one of the
// screens (their available areas): the screen holding most of it, else the
// first; shrunk to fit that screen, then moved onto it.
QRect placeOnScreens(const QRect& window, const QList<QRect>& screens);

}  // namespace app
