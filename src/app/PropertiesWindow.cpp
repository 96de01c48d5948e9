/*
 * Builds a Properties dialog for one or several paths and fills it in as workers answer. For each
 * path, a file-facts read is posted to that path's volume queue, and a folder-size count goes to
 * the worker pool, or to the volume queue when there is no pool. Each task holds the ClosableRelay
 * only weakly and hands its result back through it; the destructor closes the relay and cancels
 * the counts. A 200 ms timer polls the counts until every count and every read has ended. For one
 * object, permission and group edits are posted the same way, and changeDone rereads the facts
 * afterwards.
 */
#include "app/PropertiesWindow.h"

#include "app/ApplicationChooser.h"
#include "framework/ErrorBox.h"
#include "platform/base/CrossThreadRelay.h"
#include "platform/filetypes/FileTypes.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "platform/posix/VolumeWorkers.h"
#include "platform/text/DateText.h"
#include "platform/text/TextServices.h"
#include "platform/uiobjects/Applications.h"
#include "platform/uiobjects/ShellWindows.h"
#include "shell/FolderLister.h"
#include "shell/PathText.h"
#include "shell/ShellBrowser.h"
#include "shell/ShellBrowserError.h"
#include "work/items/ShellWorkItemsFolderSize.h"
#include "work/pool/WorkerPool.h"
#include "work/pool/WorkerThreadPool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

using namespace platform;

namespace app {

// A folder size count that says when it has ended, whichever thread runs it.
class CountingItem : public work::TZavFolderSizeWorkItem {
public:
    explicit CountingItem(const QString& path) : TZavFolderSizeWorkItem(path, false, true) {}
    void Run() override
    {
        TZavFolderSizeWorkItem::Run();
        // Set only after the base Run has returned; atomic because the UI thread's poll reads it
        // while a worker writes it.
        m_done.store(true);
    }
    bool Done() const { return m_done.load(); }

private:
    std::atomic<bool> m_done{false};
};

namespace {

// The volume whose workers take the calls for `path`: a slow volume's own,
// every local one shares one queue.
QString workerVolume(const QString& path)
{
    const QString slow = shell::FolderLister::SlowVolumeOf(path);
    return slow.isEmpty() ? QStringLiteral("/") : slow;
}

QString sizeText(qint64 bytes)
{
    // For 2048 bytes the text is the formatted size followed by "(2,048 bytes)" in an English
    // locale.
    return QStringLiteral("%1 (%2 bytes)").arg(formatByteSize(bytes), QLocale().toString(bytes));
}

QString timeText(const QDateTime& time)
{
    // An invalid time, as when the file system keeps no creation time, shows a note instead of a
    // date.
    return time.isValid() ? dateText(time) : QStringLiteral("Not known on this file system");
}

QString folderOf(const QString& path)
{
    // A trailing slash is dropped except on "/" itself, so "/a/b/" gives "/a"; a slash at index 0,
    // or none at all, gives "/", so "/a" and "a" both give "/".
    const QString trimmed = path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
    const int slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : trimmed.left(slash);
}

QString nameOf(const QString& path)
{
    const QString trimmed = path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
    // "/a/b/" gives "b"; with no slash, lastIndexOf gives -1 and the whole string is kept; "/" is
    // never trimmed and gives an empty name.
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

// Captions of the permission grid; box [who][what] stands for mode bit 0400 >> (who*3+what), so
// Group/write is 0400>>4 = 020.
const char* const kWho[] = {"Owner", "Group", "Others"};
const char* const kWhat[] = {"read", "write", "execute"};

}  // namespace

PropertiesWindow::PropertiesWindow(const QStringList& paths, QWidget* parent)
    : QDialog(parent), m_paths(paths), m_relay(std::make_shared<ClosableRelay>())
{
    setObjectName(QStringLiteral("PropertiesWindow"));
    // The dialog deletes itself when closed, so showProperties can create it with new and keep no
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(paths.size() == 1 ? QStringLiteral("%1 Properties").arg(nameOf(paths.first()))
                                     : QStringLiteral("Properties of %1 Items").arg(paths.size()));
    // build must come first: startReading starts m_poll, which build creates, and updateCounts
    // writes labels that build makes.
    build();
    startReading();
}

PropertiesWindow::~PropertiesWindow()
{
    // Workers stuck on a dead server answer nobody; counts still running stop.
    m_relay->close();
    // Without a pool, the posted lambda holds its own reference to the item, so the item can
    // outlive the window.
    for (const auto& item : m_counting)
        item->Cancel();
}

QLabel* PropertiesWindow::addRow(const QString& caption)
{
    // Only valid after build has given the dialog its outer layout with the form as its first
    // item.
    auto* form = static_cast<QFormLayout*>(layout()->itemAt(0)->layout());
    auto* value = new QLabel(QStringLiteral("…"), this);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A screen reader reads the value as the label's text; the caption is
    // its buddy.
    value->setObjectName(caption);
    auto* label = new QLabel(caption + QLatin1Char(':'), this);
    label->setBuddy(value);
    form->addRow(label, value);
    // Captions are kept with their labels so that showFacts and Value can find rows by caption.
    m_rows.emplace_back(caption, value);
    return value;
}

void PropertiesWindow::build()
{
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    const bool one = m_paths.size() == 1;
    if (one) {
        m_name = new QLineEdit(nameOf(m_paths.first()), this);
        m_name->setObjectName(QStringLiteral("Name"));
        m_name->setAccessibleName(QStringLiteral("Name"));
        m_name->setEnabled(false);  // until the facts say it can be renamed
        form->addRow(QStringLiteral("Name:"), m_name);
        addRow(QStringLiteral("Type"));
        addRow(QStringLiteral("Location"))->setText(folderOf(m_paths.first()));
    } else {
        addRow(QStringLiteral("Items"))->setText(QString::number(m_paths.size()));
        // Starts from the first path's folder and switches to "(several folders)" as soon as any
        // path differs, so "/a/x" with "/b/y" gives that text.
        QString common = folderOf(m_paths.first());
        for (const QString& path : std::as_const(m_paths))
            if (folderOf(path) != common)
                common = QStringLiteral("(several folders)");
        addRow(QStringLiteral("Location"))->setText(common);
    }
    m_size = addRow(QStringLiteral("Size"));
    m_contains = addRow(QStringLiteral("Contains"));
    if (one) {
        addRow(QStringLiteral("Created"));
        addRow(QStringLiteral("Modified"));
        addRow(QStringLiteral("Accessed"));
        addRow(QStringLiteral("Owner"));
        m_groupBox = new QComboBox(this);
        m_groupBox->setObjectName(QStringLiteral("Group"));
        m_groupBox->setAccessibleName(QStringLiteral("Group"));
        m_groupBox->setEnabled(false);
        form->addRow(QStringLiteral("Group:"), m_groupBox);
        auto* grid = new QGridLayout;
        // Row 0 and column 0 hold captions, so box [who][what] sits at row who+1, column what+1.
        for (int what = 0; what < 3; ++what)
            grid->addWidget(new QLabel(QString::fromLatin1(kWhat[what]), this), 0, what + 1);
        for (int who = 0; who < 3; ++who) {
            grid->addWidget(new QLabel(QString::fromLatin1(kWho[who]), this), who + 1, 0);
            for (int what = 0; what < 3; ++what) {
                auto* box = new QCheckBox(this);
                box->setAccessibleName(QStringLiteral("%1 may %2").arg(QLatin1String(kWho[who]), QLatin1String(kWhat[what])));
                box->setEnabled(false);
                // m_settingFacts is set while showFacts fills the boxes, so only a user's toggle
                // posts a chmod.
                connect(box, &QCheckBox::toggled, this, [this] {
                    if (!m_settingFacts)
                        framework::guarded([this] { permissionToggled(); });
                });
                grid->addWidget(box, who + 1, what + 1);
                m_permission[who][what] = box;
            }
        }
        form->addRow(QStringLiteral("Permissions:"), grid);
        m_permissionNote = new QLabel(this);
        m_permissionNote->setWordWrap(true);
        m_permissionNote->hide();
        form->addRow(m_permissionNote);
        // activated fires on a user's choice and not on setCurrentIndex, so showFacts refilling
        // the box posts nothing.
        connect(m_groupBox, &QComboBox::activated, this,
                [this](int index) { framework::guarded([&] { groupChosen(index); }); });
        addRow(QStringLiteral("Opens with"));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    outer->addWidget(buttons);
    // With one object, OK first tries the rename, and a failed rename keeps the dialog open; with
    // several there is no name field and OK just closes.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        framework::guarded([this] {
            if (!m_name || ApplyName())
                accept();
        });
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_poll = new QTimer(this);
    m_poll->setInterval(200);
    connect(m_poll, &QTimer::timeout, this, [this] { framework::guarded([this] { updateCounts(); }); });
}

void PropertiesWindow::startReading()
{
    // One empty FileFacts per path until its read returns; m_factsPending counts the reads still
    // outstanding.
    m_facts.assign(std::size_t(m_paths.size()), FileFacts());
    m_factsPending = int(m_paths.size());
    for (int i = 0; i < m_paths.size(); ++i) {
        const QString path = m_paths[i];
        const QByteArray raw = encodeFileName(path);
        const std::weak_ptr<ClosableRelay> relay = m_relay;
        // The worker only reads and posts; self is captured as a raw pointer and used only in the
        // task that the relay posts back.
        VolumeWorkers::post(workerVolume(path), [relay, raw, i, self = this] {
            const FileFacts facts = readFileFacts(raw);
            if (const auto r = relay.lock())
                r->post([self, i, facts] { framework::guarded([&] { self->factsRead(i, facts); }); });
        });
        // A count for every path, files included; updateCounts sums their progress.
        auto item = std::make_shared<CountingItem>(path);
        item->SetTag(this);
        m_counting.push_back(item);
        // Without a worker pool, the count runs on the path's volume queue, behind that volume's
        // other calls.
        if (work::TWorkerThreadPool* pool = work::WorkerPool())
            pool->AddWorkItem(item);
        else
            VolumeWorkers::post(workerVolume(path), [item] { item->Run(); });
    }
    m_poll->start();
    // An immediate update shows sizes marked "…" before the first tick.
    updateCounts();
}

void PropertiesWindow::factsRead(int index, const FileFacts& facts)
{
    // Replies come in any order; index i was fixed when the read was posted.
    m_facts[std::size_t(index)] = facts;
    --m_factsPending;
    // With several objects the facts only feed the folder counts.
    if (m_paths.size() == 1)
        showFacts(facts);
    updateCounts();
}

void PropertiesWindow::showFacts(const FileFacts& facts)
{
    const QString path = m_paths.first();
    // A failed read puts the strerror text in the Type row and leaves the time and owner rows at
    // "…" and the controls disabled.
    if (facts.error) {
        for (auto& [caption, label] : m_rows)
            if (caption == QLatin1String("Type"))
                label->setText(QStringLiteral("Cannot be read: %1.").arg(QString::fromLocal8Bit(strerror(facts.error))));
        return;
    }
    m_settingFacts = true;
    const FileType type = facts.isFolder ? FileTypes::folder() : FileTypes::ofName(nameOf(path));
    QString typeText = facts.isLink ? QStringLiteral("Link to %1").arg(facts.linkTarget) : type.typeName;
    if (!facts.isFolder && !facts.isLink && !type.mimeName.isEmpty())
        typeText += QStringLiteral(" (%1)").arg(type.mimeName);
    auto set = [this](const char* caption, const QString& text) {
        for (auto& [name, label] : m_rows)
            if (name == QLatin1String(caption))
                label->setText(text);
    };
    set("Type", typeText);
    set("Created", timeText(facts.created));
    set("Modified", timeText(facts.modified));
    set("Accessed", timeText(facts.accessed));
    set("Owner", facts.ownerName);
    // Renaming needs write access to the folder that holds the object.
    m_name->setEnabled(facts.folderWritable);
    // Changes need this user to be allowed to change modes for the owner; a link is never
    // editable.
    const bool mayChange = mayChangeModeOf(facts.owner) && !facts.isLink;
    m_groupBox->clear();
    // The current group is always item 0, with its gid as data; other groups are added only when a
    // change is allowed, and the current gid is skipped so it is not listed twice.
    m_groupBox->addItem(facts.groupName, uint(facts.group));
    if (mayChange)
        for (const GroupChoice& choice : groupsToChoose())
            if (choice.id != facts.group)
                m_groupBox->addItem(choice.name, uint(choice.id));
    m_groupBox->setCurrentIndex(0);
    // Enabled only when there is another group to choose.
    m_groupBox->setEnabled(mayChange && m_groupBox->count() > 1);
    for (int who = 0; who < 3; ++who)
        for (int what = 0; what < 3; ++what) {
            QCheckBox* box = m_permission[who][what];
            // For mode 0754, Others/read is 0400>>6 = 04 and set, while Others/write is 02 and
            // clear.
            box->setChecked(facts.permissions & (0400 >> (who * 3 + what)));
            box->setEnabled(mayChange);
        }
    if (!mayChange) {
        m_permissionNote->setText(facts.isLink ? QStringLiteral("A link has no permissions of its own.")
                                               : QStringLiteral("Only %1, the owner, can change the permissions.")
                                                     .arg(facts.ownerName));
        m_permissionNote->show();
    }
    if (facts.isFolder) {
        set("Opens with", QStringLiteral("This window's panel (folders are entered)"));
    } else {
        const Application app = defaultApplicationFor(type.mimeName);
        set("Opens with", app.id.isEmpty() ? QStringLiteral("No application is installed for this type")
                                           : app.name);
    }
    m_settingFacts = false;
}

namespace {

QString countText(qint64 count, const QString& one, const QString& many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

}  // namespace

// Sums every count's progress on each tick, so the totals grow while folders are counted; a
// trailing "…" stays until all counts are done.
void PropertiesWindow::updateCounts()
{
    qint64 size = 0;
    qint64 files = 0;
    qint64 folders = 0;
    bool done = true;
    for (std::size_t i = 0; i < m_counting.size(); ++i) {
        const auto counted = m_counting[i]->Progress();
        size += counted.size;
        files += counted.files;
        folders += counted.folders;
        done = done && m_counting[i]->Done();
    }
    int rootFolders = 0;
    // Paths whose read has not returned count as non-folders, so for one folder the Contains row
    // shows "—" until its facts arrive.
    for (const FileFacts& facts : m_facts)
        rootFolders += facts.isFolder ? 1 : 0;
    // A folder counts itself; for one folder the window says what is
    // inside it, for several what they are and hold together.
    const qint64 inside = m_paths.size() == 1 ? std::max<qint64>(0, folders - rootFolders) : folders;
    const QString more = done ? QString() : QStringLiteral("…");
    m_size->setText(sizeText(size) + more);
    if (rootFolders > 0 || m_paths.size() > 1)
        m_contains->setText(countText(files, QStringLiteral("file"), QStringLiteral("files")) + QStringLiteral(", ")
                            + countText(inside, QStringLiteral("folder"), QStringLiteral("folders")) + more);
    else
        m_contains->setText(QStringLiteral("—"));
    // Polling stops only when both the counts and the reads have ended, the same test that
    // CountingDone applies.
    if (done && m_factsPending == 0)
        m_poll->stop();
}

bool PropertiesWindow::CountingDone() const
{
    for (const auto& item : m_counting)
        if (!item->Done())
            return false;
    return m_factsPending == 0;
}

QString PropertiesWindow::Value(const QString& caption) const
{
    for (const auto& [name, label] : m_rows)
        if (name == caption)
            return label->text();
    return {};
}

QCheckBox* PropertiesWindow::PermissionBox(int who, int what) const
{
    // who and what must be 0..2; the boxes exist only for a single object, otherwise this returns
    // null.
    return m_permission[who][what];
}

void PropertiesWindow::permissionToggled()
{
    // Only used with one object, whose facts are the front entry.
    const FileFacts& facts = m_facts.front();
    // Keeps the type bits and any bits above 0777, then rebuilds the nine bits from the boxes:
    // 04755 with Group/write ticked gives 04775.
    mode_t mode = facts.permissions & ~mode_t(0777);
    for (int who = 0; who < 3; ++who)
        for (int what = 0; what < 3; ++what)
            if (m_permission[who][what]->isChecked())
                mode |= 0400 >> (who * 3 + what);
    const QByteArray raw = encodeFileName(m_paths.first());
    const std::weak_ptr<ClosableRelay> relay = m_relay;
    // Recorded at once, so a second toggle before the worker answers builds on this mode.
    m_facts.front().permissions = mode;
    VolumeWorkers::post(workerVolume(m_paths.first()), [relay, raw, mode, self = this] {
        QString message;
        changePermissions(raw, mode, &message);
        if (const auto r = relay.lock())
            r->post([self, message, raw] { framework::guarded([&] { self->changeDone(message, raw); }); });
    });
}

void PropertiesWindow::groupChosen(int index)
{
    // The item data holds the gid that showFacts stored.
    const gid_t group = gid_t(m_groupBox->itemData(index).toUInt());
    const QByteArray raw = encodeFileName(m_paths.first());
    const std::weak_ptr<ClosableRelay> relay = m_relay;
    VolumeWorkers::post(workerVolume(m_paths.first()), [relay, raw, group, self = this] {
        QString message;
        changeGroup(raw, group, &message);
        if (const auto r = relay.lock())
            r->post([self, message, raw] { framework::guarded([&] { self->changeDone(message, raw); }); });
    });
}

// After a chmod or chgrp, whether it succeeded or not, rereads the facts on a worker so the boxes
// and the group show what the file really has.
void PropertiesWindow::changeDone(const QString& message, const QByteArray& rawPath)
{
    // What the object has now, changed or not.
    const std::weak_ptr<ClosableRelay> relay = m_relay;
    VolumeWorkers::post(workerVolume(m_paths.first()), [relay, rawPath, self = this] {
        const FileFacts facts = readFileFacts(rawPath);
        if (const auto r = relay.lock())
            r->post([self, facts] {
                framework::guarded([&] {
                    self->m_facts.front() = facts;
                    self->showFacts(facts);
                });
            });
    });
    // An empty message means the change succeeded; any other is shown both under the permissions
    // and in an error box.
    if (!message.isEmpty()) {
        m_permissionNote->setText(message);
        m_permissionNote->show();
        framework::showErrorBox(message);
    }
}

bool PropertiesWindow::ApplyName()
{
    const QString oldPath = m_paths.first();
    const QString oldName = nameOf(oldPath);
    QString newName = m_name->text();
    // An unchanged name counts as success, so OK closes without touching the file.
    if (newName == oldName)
        return true;
    shell::TShellBrowser browser(this);
    try {
        // A failure here is reported through EShellBrowserError; its message is shown and the
        // dialog stays open.
        browser.SetObjectName(oldPath);
    } catch (const shell::EShellBrowserError& error) {
        framework::showErrorBox(error.message());
        return false;
    }
    QString shown = newName;
    if (!browser.Rename(shown)) {
        framework::showErrorBox(shell::RenameFailureText(oldName, newName, browser.RenameError()));
        return false;
    }
    // Avoids a double slash under "/": "/x" renamed to "y" gives "/y", and "/a/x" gives "/a/y".
    m_paths.first() = folderOf(oldPath) + (folderOf(oldPath).endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + newName;
    m_name->setText(nameOf(m_paths.first()));
    setWindowTitle(QStringLiteral("%1 Properties").arg(nameOf(m_paths.first())));
    return true;
}

namespace {

class ProgramShellWindows final : public ShellWindows {
public:
    void showProperties(QWidget* owner, const QStringList& paths) override
    {
        // An empty list opens nothing; otherwise the window is parented to the owner's top-level
        // window and shown as a window of its own.
        if (paths.isEmpty())
            return;
        auto* window = new PropertiesWindow(paths, owner ? owner->window() : nullptr);
        window->setWindowFlag(Qt::Window);
        window->show();
    }
    void chooseApplication(QWidget* owner, const QByteArray& rawPath) override
    {
        auto* chooser = new ApplicationChooser(rawPath, owner ? owner->window() : nullptr);
        chooser->show();
    }
    void reportFailure(QWidget*, const QString& message) override { framework::showErrorBox(message); }
};

}  // namespace

void installShellWindows()
{
    setShellWindows(std::make_shared<ProgramShellWindows>());
}

}  // namespace app
