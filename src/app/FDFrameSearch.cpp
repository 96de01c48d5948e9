// TFDFrame: finding documents from the panel. The search line (Ctrl+F)
// turns what is typed into a search folder over the folder shown (or the
// whole workspace), which the list reads through the folder lister like
// any folder, on a worker; the line under the results says how it goes.
#include "app/FDFrame.h"

#include "framework/AlignLayout.h"
#include "framework/ErrorBox.h"
#include "platform/folders/SearchFolder.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "shell/FolderLister.h"
#include "shell/PathShape.h"
#include "shell/PathText.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <ctime>
#include <functional>

namespace app {

using framework::Align;

namespace {

// Height in pixels of the search line, which alignChild docks at the top of the frame.
constexpr int kSearchBarHeight = 28;
// Height in pixels of the status line under the results, docked at the bottom of the frame.
constexpr int kSearchStatusHeight = 20;

// Moves a released id list into a shared_ptr whose deleter is idListFree. m_searchList and
// m_searchedFolder can then be copied, as the local `back` copies in CloseSearch and StartSearch
// are, while the list is freed only once, when the last copy goes.
std::shared_ptr<platform::ItemIdList> sharedList(platform::IdListPtr list)
{
    return std::shared_ptr<platform::ItemIdList>(list.release(), platform::idListFree);
}

// Returns the last path segment after any trailing slash is dropped: "/w/rec/" becomes "/w/rec",
// then "rec". A path with no slash gives the whole string, because lastIndexOf returns -1 and
// mid(0) follows.
QString lastNameOf(const QString& path)
{
    const QString trimmed = shell::WithoutTrailingSlash(path);
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

// Trailing slashes are removed before encoding, so "/w/rec/" and "/w/rec" compare as the same
// folder. Search scopes and found folders are checked against the record folder this way.
bool sameOrBelowPath(const QString& path, const QString& root)
{
    return platform::posix::isSameOrBelow(platform::encodeFileName(shell::WithoutTrailingSlash(path)),
                                          platform::encodeFileName(shell::WithoutTrailingSlash(root)));
}

// With VANTREL_SEARCH_PAINT_LOG set, the list's first paint showing a
// search's results and its first paint after the search ended are logged,
// for bench/compare-search: "<CLOCK_MONOTONIC ms>\t<first|last>\t<rows>\t
// <words>", taken once the paint has run.
class SearchPaintLog : public QObject {
public:
    // Each write appends to the file that the variable's value names.
    explicit SearchPaintLog(QObject* parent) : QObject(parent), m_file(qEnvironmentVariable("VANTREL_SEARCH_PAINT_LOG")) {}
    static bool wanted() { return qEnvironmentVariableIsSet("VANTREL_SEARCH_PAINT_LOG"); }

    // The QPointer lets ended() skip the repaint request once the viewport has been destroyed.
    void watch(QWidget* viewport)
    {
        viewport->installEventFilter(this);
        m_viewport = viewport;
    }
    // Arms the "first" line for a new search and disarms "last", so a search that replaces another
    // logs its own first paint.
    void searching(const QString& words)
    {
        m_words = words;
        m_firstDue = true;
        m_lastDue = false;
    }
    // OnPopulated calls this only while the list shows the search.
    void ended()
    {
        m_lastDue = true;
        // A search that found nothing changes nothing on the screen.
        if (m_viewport)
            m_viewport->update();
    }
    // Gives the row count at each paint. When it is unset, the count is 0 and no "first" line is
    // ever written.
    std::function<int()> rows;

protected:
    // The filter never consumes the event, so painting always proceeds; only the two flags decide
    // what gets logged.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const int shown = rows ? rows() : 0;
        // Written on the next turn: the paint has run by then.
        if (m_firstDue && shown > 0) {
            m_firstDue = false;
            QTimer::singleShot(0, this, [this, shown] { write(QStringLiteral("first"), shown); });
        }
        // Writing "last" also clears firstDue, so a search that ended with no rows does not log a
        // later "first".
        if (m_lastDue) {
            m_lastDue = m_firstDue = false;
            QTimer::singleShot(0, this, [this, shown] { write(QStringLiteral("last"), shown); });
        }
        return false;
    }

private:
    // Writes milliseconds with three decimals: tv_sec 12 and tv_nsec 345678900 give "12345.679".
    void write(const QString& kind, int shown)
    {
        struct timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        QFile file(m_file);
        if (!file.open(QIODevice::Append | QIODevice::Text))
            return;
        file.write(QStringLiteral("%1\t%2\t%3\t%4\n")
                       .arg(now.tv_sec * 1000.0 + now.tv_nsec / 1e6, 0, 'f', 3)
                       .arg(kind)
                       .arg(shown)
                       .arg(m_words)
                       .toUtf8());
    }

    QString m_file;
    QString m_words;
    QPointer<QWidget> m_viewport;
    bool m_firstDue = false;
    bool m_lastDue = false;
};

}  // namespace

// Builds the search line and its status line, both hidden until used. Typing goes through the
// pause timer, while Enter, the scope box and the checkbox start a search at once. The function
// also installs the list's OnUnreadable, OnPopulated and OnPathChanged callbacks, so ShellList and
// its model must already exist when it runs.
void TFDFrame::createSearchBar()
{
    searchBar = new QWidget(this);
    searchBar->setObjectName(QStringLiteral("searchBar"));
    searchBar->setAccessibleName(tr("Find documents"));
    widgets::alignChild(searchBar, Align::Top, kSearchBarHeight);
    auto* row = new QHBoxLayout(searchBar);
    row->setContentsMargins(4, 2, 4, 2);
    searchEdit = new QLineEdit(searchBar);
    searchEdit->setObjectName(QStringLiteral("searchEdit"));
    searchEdit->setAccessibleName(tr("Search"));
    searchEdit->setPlaceholderText(tr("Search\u2026"));
    searchScope = new QComboBox(searchBar);
    searchScope->setObjectName(QStringLiteral("searchScope"));
    searchScope->setAccessibleName(tr("Search in"));
    searchScope->addItems({tr("This folder and below"), tr("Whole workspace")});
    searchNamesOnly = new QCheckBox(tr("&Names only"), searchBar);
    searchNamesOnly->setObjectName(QStringLiteral("searchNamesOnly"));
    auto* close = new QToolButton(searchBar);
    close->setObjectName(QStringLiteral("searchClose"));
    close->setText(QStringLiteral("\u2715"));
    close->setAccessibleName(tr("Close search"));
    close->setToolTip(tr("Close search (Esc)"));
    row->addWidget(searchEdit, 1);
    row->addWidget(searchScope);
    row->addWidget(searchNamesOnly);
    row->addWidget(close);
    searchBar->hide();

    // The status label is a child of the frame, not of the bar, so it docks under the list.
    searchStatus = new widgets::TVtLabel(QString(), this);
    searchStatus->setObjectName(QStringLiteral("searchStatus"));
    widgets::alignChild(searchStatus, Align::Bottom, kSearchStatusHeight);
    searchStatus->hide();

    // The timer is restarted on each edit. Typing "a" then "b" within 400 ms starts one search for
    // "ab", 400 ms after the last key.
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(kSearchPauseMs);
    connect(m_searchTimer, &QTimer::timeout, this, [this] { framework::guarded([this] { StartSearch(); }); });
    // textEdited fires only for the user's edits, so text set by code does not arm the timer.
    connect(searchEdit, &QLineEdit::textEdited, this, [this] { m_searchTimer->start(); });
    connect(searchEdit, &QLineEdit::returnPressed, this, [this] { framework::guarded([this] { StartSearch(); }); });
    connect(searchScope, &QComboBox::currentIndexChanged, this,
            [this] { framework::guarded([this] { StartSearch(); }); });
    connect(searchNamesOnly, &QCheckBox::toggled, this, [this] { framework::guarded([this] { StartSearch(); }); });
    connect(close, &QToolButton::clicked, this, [this] { framework::guarded([this] { CloseSearch(); }); });

    // With this context, Escape works while focus is anywhere inside the bar, including the edit
    // and the scope box.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), searchBar);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { framework::guarded([this] { CloseSearch(); }); });

    // Keeps the count of files the search could not read, plus the first of their paths, for the
    // status line.
    ShellList->OnUnreadable = [this](controls::TZavShellList*, int count, const QStringList& first) {
        m_unreadable = count;
        m_unreadableFirst = first;
        SayHowSearchGoes();
    };
    if (SearchPaintLog::wanted()) {
        auto* log = new SearchPaintLog(this);
        log->rows = [this] { return ShellList->count(); };
        m_searchPaintLog = log;
    }
    // Runs when listing finishes. It ends the paint-log cycle only while the search is what the
    // list shows.
    ShellList->OnPopulated = [this](controls::TZavShellList*) {
        if (m_searchPaintLog && ShowsSearch())
            static_cast<SearchPaintLog*>(m_searchPaintLog)->ended();
        SayHowSearchGoes();
    };
    framework::ListModel* model = ShellList->model();
    // Results arrive in batches, so each turn of the event loop queues at most one status update;
    // m_statusQueued guards this.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        // Results arrive in batches: the line counts them once per turn.
        if (!m_searchList || m_statusQueued)
            return;
        m_statusQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_statusQueued = false;
            SayHowSearchGoes();
        });
    });
    // The list went to another folder by itself (the path bar, the
    // history): the search is over.
    ShellList->OnPathChanged = [this](controls::TZavShellList*) {
        // The check is deferred to the next turn so the list has settled. The search is forgotten
        // only when the bar is open, no search waits on the timer, and the list shows a real
        // folder other than the search. The bar itself stays open.
        QTimer::singleShot(0, this, [this] {
            if (m_searchList && !ShowsSearch() && !m_searchTimer->isActive() && searchBar->isVisible()
                && ShellList->FolderIdList()
                && !platform::idListBytesEqual(ShellList->FolderIdList(), m_searchList.get())) {
                m_searchList.reset();
                m_searchedFolder.reset();
                searchStatus->hide();
            }
        });
    };
}

// For a root of "/w/rec/", the trailing slash is dropped and every section but the last is kept,
// giving "/w". A root with a single segment gives an empty string.
QString TFDFrame::WorkspacePath() const
{
    if (!m_workspacePath.isEmpty())
        return m_workspacePath;
    return shell::WithoutTrailingSlash(m_rootPath).section(QLatin1Char('/'), 0, -2);
}

// Compares the bytes of the list's folder id list with the search's; a list with no folder id list
// counts as not showing it.
bool TFDFrame::ShowsSearch() const
{
    return m_searchList && ShellList->FolderIdList()
           && platform::idListBytesEqual(ShellList->FolderIdList(), m_searchList.get());
}

// Does nothing before the frame is rooted. selectAll lets new typing replace the last words.
void TFDFrame::OpenSearch()
{
    if (m_rootPath.isEmpty())
        return;
    searchBar->show();
    searchEdit->setFocus(Qt::ShortcutFocusReason);
    searchEdit->selectAll();
}

// `back` is taken and `showing` computed before m_searchList is reset, because ShowsSearch reads
// it. The folder is restored only if the search was on screen, but focus always returns to the
// list.
void TFDFrame::CloseSearch()
{
    m_searchTimer->stop();
    const std::shared_ptr<platform::ItemIdList> back = std::exchange(m_searchedFolder, nullptr);
    const bool showing = ShowsSearch();
    m_searchList.reset();
    m_unreadable = 0;
    m_unreadableFirst.clear();
    searchStatus->hide();
    searchStatus->clear();
    searchBar->hide();
    // The list shows the folder it showed: the tree never left it.
    if (showing && back)
        ShellList->FolderChanged(back.get());
    ShellList->setFocus(Qt::OtherFocusReason);
}

// Order matters here. The folder to return to is saved only once, from the first search started
// over a real folder, so replacing a search still returns to that folder. `again` is computed
// before m_searchList is replaced.
void TFDFrame::StartSearch()
{
    m_searchTimer->stop();
    if (m_rootPath.isEmpty() || !searchBar->isVisible())
        return;
    const QString words = searchEdit->text().trimmed();
    // The saved folder is copied before the reset so it can still be shown, then it is dropped.
    if (words.isEmpty()) {
        // Nothing to look for: the folder again, the line stays open.
        const std::shared_ptr<platform::ItemIdList> back = m_searchedFolder;
        const bool showing = ShowsSearch();
        m_searchList.reset();
        searchStatus->hide();
        if (showing && back)
            ShellList->FolderChanged(back.get());
        m_searchedFolder.reset();
        return;
    }
    // Scope index 1 means the whole workspace. Otherwise the search covers the folder shown, or
    // the record folder before any folder has been applied.
    const bool whole = searchScope->currentIndex() == 1;
    const QString scope = whole ? WorkspacePath() : (m_currentPath.isEmpty() ? m_rootPath : m_currentPath);
    platform::SearchSpec spec;
    spec.scope = platform::encodeFileName(shell::WithoutTrailingSlash(scope));
    spec.words = words;
    spec.namesOnly = searchNamesOnly->isChecked();
    spec.scopeName = lastNameOf(scope);
    platform::IdListPtr list = platform::SearchFolder::idListOf(spec);
    // If no search list can be made, the search that is running is left as it is.
    if (!list)
        return;
    if (!m_searchedFolder && ShellList->FolderIdList() && !ShowsSearch())
        m_searchedFolder = sharedList(platform::IdListPtr(platform::idListClone(ShellList->FolderIdList())));
    const bool again = ShowsSearch() && platform::idListBytesEqual(list.get(), m_searchList.get());
    // The search running is replaced: the list's lister ends it as it
    // lists the new one, and nothing it found later reaches the list.
    m_searchList = sharedList(std::move(list));
    m_unreadable = 0;
    m_unreadableFirst.clear();
    // This flag only picks the wording of the "Searching" message.
    m_searchSlow = shell::FolderLister::IsSlow(m_searchList.get());
    searchStatus->show();
    if (auto* log = static_cast<SearchPaintLog*>(m_searchPaintLog)) {
        log->watch(ShellList->currentView()->viewport());
        log->searching(words);
    }
    if (again) {
        // The same spec already shown gives identical bytes, so the list is refreshed instead of
        // being sent to the folder it already shows.
        ShellList->FullRefresh();  // the same search asked for again runs again
    } else if (!ShellList->ShowFolderApart(m_searchList.get())) {
        // When the list refuses the search folder, m_searchedFolder is kept, so a later search or
        // a close still returns there.
        m_searchList.reset();
        searchStatus->setText(tr("This search is not allowed here."));
        return;
    }
    SayHowSearchGoes();
}

// The list asks this about folder id lists it would show. A two-item list is taken as a folder
// found by the search, and is always refused so that it is shown in its real place one turn later.
// Any other list passes only if it is this panel's current search and its scope lies in the
// record, or if it equals the workspace while "Whole workspace" is chosen.
bool TFDFrame::MayShowSearch(shell::PCItemIDList folder)
{
    // Only this panel's own search: of a folder of its record, or of the
    // whole workspace when the user chose it.
    if (shell::IDListCount(folder) == 2) {
        // A folder found by the search: shown where it lies, if it lies in
        // the record.
        const QString path = shell::PathFromIDList(folder);
        if (!path.isEmpty())
            QTimer::singleShot(0, this, [this, path] { framework::guarded([&] { ShowFoundFolder(path); }); });
        return false;
    }
    platform::SearchSpec spec;
    if (!m_searchList || !platform::idListBytesEqual(folder, m_searchList.get())
        || !platform::SearchFolder::specOf(folder, spec))
        return false;
    const QString scope = platform::decodeFileName(spec.scope);
    if (sameOrBelowPath(scope, m_rootPath))
        return true;
    return searchScope->currentIndex() == 1 && shell::SamePath(scope, WorkspacePath());
}

void TFDFrame::ShowFoundFolder(const QString& path)
{
    // For a folder outside the record, MayShowFolder is called only to set the notice. Its id list
    // is built from remembered slow-volume answers and freed after the call.
    if (!sameOrBelowPath(path, m_rootPath)) {
        MayShowFolder(std::unique_ptr<platform::ItemIdList, platform::IdListDeleter>(
                          shell::FolderIDListFromPath(path, platform::SlowVolumeAnswers::FromMemory))
                          .get());  // says where it leads
        return;
    }
    // The search is closed first, so the list leaves the search folder before ShowFolder moves the
    // tree.
    CloseSearch();
    ShowFolder(path);
}

// Returns early unless this panel's search is on screen. For example, while loading with 3 found
// and 12 unreadable files, of which "a" and "b" are remembered, the line reads "Searching… 3 found
// so far. 12 files could not be read: a, b, …." The tooltip lists the remembered full paths.
void TFDFrame::SayHowSearchGoes()
{
    if (!m_searchList || !ShowsSearch())
        return;
    const int found = ShellList->count();
    QString text;
    if (ShellList->IsLoading()) {
        text = m_searchSlow ? tr("Searching on a network share\u2026") : tr("Searching\u2026");
        if (found > 0)
            text += QLatin1Char(' ') + tr("%n found so far.", nullptr, found);
    } else {
        text = found == 0 ? tr("Nothing found.") : tr("%n found.", nullptr, found);
    }
    if (m_unreadable > 0) {
        text += QLatin1Char(' ') + (m_unreadable == 1 ? tr("1 file could not be read")
                                                      : tr("%1 files could not be read").arg(m_unreadable));
        QStringList names;
        for (const QString& path : m_unreadableFirst)
            names.append(lastNameOf(path));
        text += QStringLiteral(": ") + names.join(QStringLiteral(", "));
        if (m_unreadable > m_unreadableFirst.size())
            text += QStringLiteral(", \u2026");
        text += QLatin1Char('.');
    }
    searchStatus->setText(text);
    searchStatus->setToolTip(m_unreadableFirst.join(QLatin1Char('\n')));
}

// Returns an empty string while the status line is hidden, even if text remains in the label.
QString TFDFrame::SearchStatus() const { return searchStatus->isVisible() ? searchStatus->text() : QString(); }

}  // namespace app
