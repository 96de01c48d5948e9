#pragma once

// TShellBrowser: the non-visual heart of the shell components. It is bound
// to one folder of the namespace, has one current object inside it, walks
// the folder forward only, and answers every question the controls ask about
// the current object. It keeps no list of objects; what it caches are facts
// of the bound folder and of the current object, each forgotten when the
// folder or the object changes (see the members at the end).
//
// A browser belongs to the thread that uses it and has no lock. Controls own
// one on the user-interface thread; work items make short-lived ones on a
// worker thread.
//
// Paths are POSIX paths: where the Windows rules speak of a trailing
// backslash, ours is a trailing '/', and a "drive root" is a volume's mount
// point (docs/platform.md, "TShellBrowser").

#include "platform/namespace/ShellFolder.h"
#include "platform/uiobjects/ShellUIObjects.h"
#include "shell/IdList.h"
#include "shell/PathList.h"
#include "shell/ShellFolders.h"
#include "shell/ShellState.h"

#include <QAction>
#include <QDateTime>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace shell {

// Events published for the commands (context menus, verbs, rename), which
// live beside the browser; they are stored here as data.
using TNotifyEvent = std::function<void(QObject* sender)>;
using TOnContextMenuSelectEvent =
    std::function<void(QObject* sender, const QString& verb, bool& execute)>;
using TOnBeforeShellCommand =
    std::function<void(QObject* sender, const QString& verb, const TZavPathList& paths, bool& allowed)>;

// Alignment of a details column (ColumnInfo).
enum class TColumnAlignment { Left, Right, Center };

struct TColumnInfo {
    TColumnAlignment alignment = TColumnAlignment::Left;
    int width = 120;
};

// The one aspect correction of a thumbnail that came back larger than asked
// for (by more than 1 %): `current` (the size last asked for) with the width
// or the height recomputed from the requested size, to ask for again; an
// invalid size when the image fits. Rounding is to the nearest integer, ties
// to even.
QSize ThumbnailAspectCorrection(QSize requested, QSize current, QSize delivered);

class TShellBrowser : public QObject {
    Q_OBJECT
public:
    // The location column that systems before Vista report under this index.
    static constexpr int InFolderColumn = 255;

    explicit TShellBrowser(QObject* owner = nullptr);
    ~TShellBrowser() override;

    TShellBrowser(const TShellBrowser&) = delete;
    TShellBrowser& operator=(const TShellBrowser&) = delete;

    static QString Version() { return QStringLiteral("TShellBrowser V7.3.0.579"); }

    // ---- Binding -----------------------------------------------------------

    // The bound folder's path with a trailing '/', as last set or computed;
    // empty when unbound or when the folder has no path (Computer, Trash).
    QString Folder();
    // Binds the folder of a path. Setting the text that Folder reads now does
    // nothing; any other text rebinds and restarts the enumeration. Raises
    // EShellBrowserError (the system text of the parse error, a line break
    // "\n", the path) when the path cannot be parsed.
    void SetFolder(const QString& path);
    // Binds an absolute list (none unbinds). Passing the browser's own folder
    // list only restarts the enumeration. Raises EShellBrowserError when the
    // desktop cannot bind the list.
    void SetFolderIDList(PCItemIDList list);
    // Binds the parent of an absolute list and makes its last item the
    // current object; the empty list binds the desktop; none does nothing.
    void SetAbsoluteIDList(PCItemIDList list);
    TZavShellFolder SpecialFolder();
    void SetSpecialFolder(TZavShellFolder value);
    // Copy of the bound folder's absolute list (caller frees it); none when unbound.
    PItemIDList FolderIDList() const;
    // Enters the current object when it is a folder; true when a folder is bound afterwards.
    bool EnterObject();
    // Binds the folder's parent and makes the folder the current object.
    bool SelectFolderAsObject();

    // The bound folder object itself (none when unbound), for the commands
    // and controls that speak to the folder directly.
    platform::RefPtr<platform::ShellFolder> ShellFolder() const { return m_folder; }

    // ---- Current object ----------------------------------------------------

    // Keeps a copy of a child list (the caller keeps its own); none clears.
    void SetObjectIDList(PCItemIDList list);
    // Copy of the current object's child list (caller frees it).
    PItemIDList ObjectIDList() const;
    // The object's absolute list (or the folder's when there is no object),
    // owned by the browser: copy it to keep it.
    PCItemIDList ObjectAbsoluteIDList();
    // The current object's file name; a volume's whole mount point; empty for
    // virtual objects (callers then use DisplayName).
    QString ObjectName();
    // Selects an object by name (inside the bound folder) or by path, which
    // binds its folder first. Raises EShellBrowserError when there is no
    // folder for a name or the name is not found.
    void SetObjectName(const QString& name);
    QString ObjectPath();
    bool IsDriveRootObject();
    TZavShellFolder ObjectSpecialFolder();

    // ---- Enumeration -------------------------------------------------------

    // Moves to the next accepted object of the folder (hidden objects
    // included; FileSystemOnly and Filter applied); false at the end or when
    // the folder cannot be listed.
    bool NextObject();
    void RestartEnumeration();
    // Why the folder of the last enumeration could not be read (an errno
    // value), 0 when it could: an unreadable folder lists as empty.
    int EnumerationError() const { return m_enumerationError; }
    // What every enumeration asks of the folder.
    static std::uint32_t EnumerationFlags();

    // ---- Facts of the current object ----------------------------------------

    std::uint32_t Attributes(std::uint32_t mask);
    bool IsFolder();
    bool HasSubFolders();
    bool IsLink();
    bool IsGhosted();
    bool CanRename();
    // Target of a symbolic link that exists; empty otherwise.
    QString LinkTarget();
    QString DisplayName(bool inFolder);
    // The source of the network mount the object is (server:/export,
    // //server/share); empty for everything else.
    QString NetworkRemoteName();
    // A tip for the object: the folder's own when it offers one, else
    // type, size and date modified, one per line.
    QString InfoTip(bool slow);
    // Fills the find data cache (one stat); false when the object has no
    // file-system facts.
    bool FindData();
    // The find data cache; valid after FindData() returned true.
    const platform::FindData& FindDataRecord() const { return m_findData; }
    // Last modification (UTC, as stored); invalid when unknown.
    QDateTime ModifiedTime();
    qint64 FileSize();
    int SmallIconIndex();
    int OpenIconIndex();
    // Index in the icon store of the picture drawn over the object's icon
    // (the link emblem), or -1.
    int OverlayIndex();
    static int DesktopIconIndex();
    static QString DesktopDisplayName();

    // ---- Details -----------------------------------------------------------

    bool HasDetails();
    QString DetailsText(int column, bool header);
    QString DetailsTextById(const platform::ColumnId& id, bool header);
    TColumnInfo ColumnInfo(int column);
    std::uint32_t ColumnState(int column);
    int DefaultSortColumn();
    platform::ColumnId ColumnId(int column);
    int ColumnIndexOfId(const platform::ColumnId& id);

    // ---- UI objects and windows ----------------------------------------------

    // The UI object `iid` of the current object, or of MultiObjects when it
    // holds entries, as the folder offers it; none when it offers none, and
    // then `error`, when given, holds the folder's reason (0 otherwise).
    // Throws when there is no folder or the desktop refuses entries of
    // several volumes.
    platform::RefPtr<platform::RefCounted> UIObjectOf(const QUuid& iid, int* error = nullptr);
    QWidget* OwnerWindow(bool force);

    // ---- Thumbnails --------------------------------------------------------

    // A thumbnail of about width x height (200 x 200 when either is not
    // positive); a null image when there is none. Safe on a worker thread
    // with a browser of that thread; the icon fallback draws on the
    // user-interface thread only (see ShellBrowserThumbnail.cpp).
    QImage GetThumbnailBitmap(int width, int height, bool iconFallback);
    static void SetThumbnailProvider(TThumbnailProviderCallback callback, quint32 userValue);

    // ---- Filter ------------------------------------------------------------

    QString Filter() const;
    void SetFilter(const QString& text);
    bool MatchesFilter();
    static bool MatchesMask(const QString& name, const QString& mask);

    // ---- Published fields ----------------------------------------------------

    bool FileSystemOnly() const { return m_fileSystemOnly; }
    void SetFileSystemOnly(bool value) { m_fileSystemOnly = value; }
    QStringList& MultiObjects() { return m_multiObjects; }
    // Takes the given list's entries (the Windows rule "takes ownership"); a
    // null list is ignored.
    void SetMultiObjects(const QStringList* list);
    bool ShowErrorMessages() const { return m_showErrorMessages; }
    void SetShowErrorMessages(bool value) { m_showErrorMessages = value; }
    bool ShowContextMenuOnTop() const { return m_showContextMenuOnTop; }
    void SetShowContextMenuOnTop(bool value) { m_showContextMenuOnTop = value; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    // How the folders this browser binds answer on a slow volume: the
    // browser of a view on the window's thread asks for answers from
    // memory, so that nothing it is asked waits for a server; a browser
    // that may wait (a worker's) asks the volume, as by default. Changing it
    // binds the folder afresh.
    platform::SlowVolumeAnswers AnswersOnSlowVolumes() const { return m_slowVolumeAnswers; }
    void SetAnswersOnSlowVolumes(platform::SlowVolumeAnswers value);

    TNotifyEvent OnRename;
    TOnContextMenuSelectEvent OnContextMenuSelect;
    TOnBeforeShellCommand OnBeforeShellCommand;

    // ---- Commands (ShellBrowserMenu, ShellBrowserCommands, ShellBrowserMultiFolder)
    // ShowContextMenu, TrackShellMenu and InvokeVerb act on MultiObjects when
    // it holds entries (names in Folder or absolute paths) and empty it when
    // they end, whatever happened.

    // The verb text of a menu that could not be built.
    static QString ErrorVerb() { return QStringLiteral("__ERROR__"); }
    // Shows the shell's menu for the current object (or MultiObjects) at a
    // screen point, merged with the application's popup: the shell's entries
    // on top (ShowContextMenuOnTop), after `insertionItem`, or at the end.
    // `verb` receives the shell verb that ran; empty when an application item
    // or nothing was chosen, or the verb was refused or failed; ErrorVerb()
    // when no shell menu could be built (the application's popup is then
    // shown alone). A "delete" is reported when at least one of its targets
    // is gone; DeletedPaths() tells which.
    void ShowContextMenu(const QPoint& point, QMenu* popupMenu, QString& verb, QAction* insertionItem = nullptr);
    // Fills `popup` with the shell's entries and shows it; the core of
    // ShowContextMenu, for callers that build the whole popup themselves.
    void TrackShellMenu(QMenu* popup, const QPoint& point, QString& verb, QAction* insertionItem = nullptr);
    // Runs a verb by name ("open", "delete", ...; empty or "default" for
    // the default verb) on the current object or MultiObjects; true when it
    // ran. "default" on several objects opens each and is true when at least
    // one was opened.
    bool InvokeVerb(const QString& verb);
    // Renames the current object; `name` receives its display name
    // afterwards, whether the rename worked or not. RenameError() is then
    // why it failed (an errno value; EINVAL for a name the folder refuses)
    // or 0; RenameFailureText words it for the user.
    bool Rename(QString& name);
    int RenameError() const { return m_renameError; }
    // Prepares the bound folder's background menu without showing it; false
    // when the folder has none.
    bool QueryBackgroundMenu();
    // Opens each path with its default verb; the paths that were opened
    // (folders are entered by the caller, so they are never among them).
    QStringList OpenEach(const QStringList& paths);
    // One menu for MultiObjects given as absolute paths in several folders
    // or volumes; entries that name nothing are dropped from MultiObjects.
    // None when no entry is left.
    platform::RefPtr<platform::ContextMenu> MultiFolderMenu();
    // The paths as a file drop (text/uri-list, each path's exact bytes).
    static QByteArray GetDropFiles(const QStringList& paths);
    // The targets the last "delete" of a command removed.
    const QStringList& DeletedPaths() const { return m_deletedPaths; }
    // What the last verb that ran left to the caller: a folder to enter,
    // the properties to show.
    const platform::ContextMenuOutcome& CommandOutcome() const { return m_commandOutcome; }

private:
    void installFolder(platform::RefPtr<platform::ShellFolder> folder);
    // The desktop to bind from: the process's, or one of the browser's own
    // when its folders answer from memory (the process's is shared).
    platform::RefPtr<platform::ShellFolder2> desktop() const;
    void resetObjectCaches();
    void adoptObjectIDList(platform::IdListPtr list);
    void dropEnumerator() { m_enumerator.reset(); }
    bool acceptedByFileSystemOnly();
    const platform::RefPtr<platform::ShellFolder2>& detailsFolder();  // the member: no copy per cell
    QString infoTipOfFacts();
    QImage imageFromFactory(const QString& path, QSize size);
    QImage iconImage(QSize size);
    bool hasZipExtension();
    QStringList commandPaths();
    bool allowedByBeforeShellCommand(const QString& verb, const QStringList& paths);
    bool noteDeleted(const QStringList& existedBefore);
    void runChosenCommand(platform::ContextMenu& menu, int commandOffset, QString& verb, bool multiFolder,
                          std::uint32_t flags);

    // Folder facts.
    QString m_folderPath;  // with a trailing '/'; valid only while the flag is set
    bool m_folderPathValid = false;
    PItemIDList m_folderList = nullptr;
    platform::RefPtr<platform::ShellFolder> m_folder;
    // Current object.
    PItemIDList m_objectList = nullptr;
    PItemIDList m_objectAbsoluteList = nullptr;  // folder + object, on first request
    platform::RefPtr<platform::IdListEnumerator> m_enumerator;
    bool m_fileSystemOnly = false;
    QStringList m_multiObjects;
    QStringList m_filterMasks;
    platform::RefPtr<platform::ShellFolder2> m_detailsFolder;
    platform::RefPtr<platform::ShellFileFacts> m_detailsFacts;  // the same folder's file facts, if any
    int m_detailsFolderState = -1;  // -1 not asked, 0 none, 1 m_detailsFolder
    platform::FindData m_findData;  // valid when its name is not empty
    int m_enumerationError = 0;
    bool m_readOnly = false;
    int m_subFolderCache = -1;  // -1 unknown, 0, 1
    bool m_showErrorMessages = true;
    int m_renameError = 0;
    bool m_showContextMenuOnTop = false;
    platform::SlowVolumeAnswers m_slowVolumeAnswers = platform::SlowVolumeAnswers::AskTheVolume;
    // Only while a menu is shown.
    platform::RefPtr<platform::ContextMenu> m_contextMenu;
    QPointer<QMenu> m_trackedMenu;
    // Results of the last command.
    QStringList m_deletedPaths;
    platform::ContextMenuOutcome m_commandOutcome;
    TZavShellFolder m_specialFolderCache = SF_INVALID;
    QString m_objectPathCache = QStringLiteral("-");
};

}  // namespace shell
