// Places handed to the window by its command line and by other programs.
// Whether a place exists, and whether it is a folder, is asked on the
// window's thread for a local volume and on the volume's own threads for a
// slow one; the answers come back through the event loop, so a server that
// stopped answering holds up only the places on it.
#include "app/FileDeskForm3.h"

#include "app/PropertiesWindow.h"
#include "framework/ErrorBox.h"
#include "framework/Exceptions.h"
#include "platform/base/CrossThreadRelay.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/VolumeWorkers.h"
#include "platform/uiobjects/ShellWindows.h"
#include "shell/FolderLister.h"
#include "shell/PathShape.h"
#include "shell/PathText.h"

#include <QMessageBox>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <utility>

namespace app {

using entry::LocationRequest;

namespace {

struct PlaceFacts {
    QString path;
    bool exists = false;
    bool folder = false;
    int error = 0;
};

// May wait as long as the path's server does.
PlaceFacts factsOf(const QString& path)
{
    PlaceFacts facts;
    facts.path = path;
    struct stat st{};
    if (::stat(platform::encodeFileName(path).constData(), &st) != 0) {
        facts.error = errno;
        return facts;
    }
    facts.exists = true;
    facts.folder = S_ISDIR(st.st_mode);
    return facts;
}

QString nameOf(const QString& path)
{
    const QString trimmed = shell::WithoutTrailingSlash(path);
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

// Which folder shows a place, and the names to select there.
struct Showing {
    QString folder;
    QStringList names;
    QStringList places;  // as asked for, for a message
};

// A folder is shown itself, unless the folder that holds it is asked for;
// a record folder has no folder of its own to be selected in and is always
// shown itself. Anything else is selected in its folder.
Showing showingOf(const QString& root, const QString& path, bool folder, LocationRequest::Kind kind)
{
    const QString place = shell::WithoutTrailingSlash(path);
    const bool isRecord = !root.isEmpty() && shell::ParentFolderOf(place) == root;
    const bool selectIt = !folder || (kind == LocationRequest::Kind::ShowItems && !isRecord);
    if (!selectIt)
        return {place, {}, {place}};
    return {shell::ParentFolderOf(place), {nameOf(place)}, {place}};
}

// The facts of every path, in their order, handed to `done` on the
// window's thread once all are known; never after the window is gone.
void gatherFacts(QObject* window, const QStringList& paths, std::function<void(const QList<PlaceFacts>&)> done)
{
    // Lives on the window's thread: a volume's thread hands its reference
    // on with the answer, so the relay stays until its calls have run.
    struct Gathering {
        QList<PlaceFacts> facts;
        int pending = 0;
        std::function<void(const QList<PlaceFacts>&)> done;
        QPointer<QObject> window;
        std::shared_ptr<platform::ClosableRelay> relay;
    };
    auto gathering = std::make_shared<Gathering>();
    gathering->facts.resize(paths.size());
    gathering->done = std::move(done);
    gathering->window = window;
    QList<std::pair<QString, int>> slow;
    for (int i = 0; i < paths.size(); ++i) {
        const QString volume = shell::FolderLister::SlowVolumeOf(paths[i]);
        if (volume.isEmpty())
            gathering->facts[i] = factsOf(paths[i]);
        else
            slow.append({volume, i});
    }
    if (slow.isEmpty()) {
        gathering->done(gathering->facts);
        return;
    }
    gathering->relay = std::make_shared<platform::ClosableRelay>();
    gathering->pending = int(slow.size());
    for (const auto& [volume, i] : slow) {
        platform::VolumeWorkers::post(volume, [gathering, i = i, path = paths[i]]() mutable {
            const PlaceFacts facts = factsOf(path);
            const std::shared_ptr<platform::ClosableRelay> relay = gathering->relay;
            relay->post([gathering = std::move(gathering), i, facts] {
                gathering->facts[i] = facts;
                if (--gathering->pending == 0 && gathering->window)
                    framework::guarded([&] { gathering->done(gathering->facts); });
            });
        });
    }
}

}  // namespace

void TForm3::SetStartupLocations(const QStringList& paths) { m_startupLocations = paths; }

void TForm3::ShowLocations(const QStringList& paths)
{
    LocationRequest request;
    request.paths = paths;
    ShowRequest(request);
}

void TForm3::TakeRequests(const QList<LocationRequest>& requests)
{
    if (requests.isEmpty())
        return;
    // Asked for by the user in another program: the window comes forward.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    m_pendingRequests += requests;
    // Before the start-up, the places would open before the panels the
    // start-up opens; a window that found no workspace never starts up.
    if (m_startupDone || !m_startupPending)
        ShowPendingRequests();
}

void TForm3::ShowPendingRequests()
{
    for (const LocationRequest& request : std::exchange(m_pendingRequests, {}))
        framework::guarded([&] { ShowRequest(request); });
}

void TForm3::ShowRequest(const LocationRequest& request)
{
    if (request.openRecordField)
        FocusRecordFinder();
    const QPointer<TForm3> self = this;
    gatherFacts(this, request.paths, [self, request](const QList<PlaceFacts>& all) {
        if (!self)
            return;
        TForm3& form = *self;
        QStringList problems = request.problems;
        QStringList existing;
        for (const PlaceFacts& facts : all) {
            if (facts.exists)
                existing << facts.path;
            else
                problems << tr("\"%1\" cannot be shown: %2.").arg(facts.path, shell::SysErrorText(facts.error));
        }
        if (request.kind == LocationRequest::Kind::ShowItemProperties) {
            if (existing.isEmpty()) {
                // Nothing to show: the message says why.
            } else if (const auto windows = platform::shellWindows()) {
                windows->showProperties(&form, existing);
            } else {
                auto* window = new PropertiesWindow(existing, &form);
                window->setWindowFlag(Qt::Window);
                window->setAttribute(Qt::WA_DeleteOnClose);
                window->show();
            }
        } else {
            // Items of one folder are selected together.
            QList<Showing> showings;
            for (const PlaceFacts& facts : all) {
                if (!facts.exists)
                    continue;
                Showing one = showingOf(form.RootFolder, facts.path, facts.folder, request.kind);
                auto same = std::find_if(showings.begin(), showings.end(),
                                         [&](const Showing& s) { return s.folder == one.folder; });
                if (same == showings.end()) {
                    showings.append(one);
                } else {
                    same->names += one.names;
                    same->places += one.places;
                }
            }
            for (const Showing& showing : showings) {
                try {
                    if (!form.ShowPlace(showing.folder, showing.names))
                        for (const QString& place : showing.places)
                            problems << tr("\"%1\" cannot be shown in its panel.").arg(place);
                } catch (const framework::Exception& error) {
                    problems << error.message();
                }
            }
        }
        form.SayPlaceProblems(problems);
    });
}

bool TForm3::ShowPlace(const QString& folder, const QStringList& names)
{
    QWidget* panel = nullptr;
    if (!RootFolder.isEmpty() && shell::IsInsideFolder(RootFolder, folder)) {
        const QString below = folder.mid(RootFolder.size() + 1);
        panel = OpenRecordPanel(RootFolder + QLatin1Char('/') + below.section(QLatin1Char('/'), 0, 0));
    } else {
        panel = PanelOfFolder(folder);
        if (!panel) {
            OpenFolderPanel(folder, RecordTitle(folder));
            panel = Panels->last();
        }
        FocusPanel(panel);
    }
    TFDFrame* frame = FrameOf(panel);
    return frame && frame->ShowFolder(folder, names);
}

void TForm3::SayPlaceProblems(const QStringList& problems)
{
    if (problems.isEmpty())
        return;
    // Modeless: the window goes on working while the box is up, and a
    // program that handed the places over is not kept waiting.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Cannot Open"), problems.join(QLatin1Char('\n')),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

}  // namespace app
