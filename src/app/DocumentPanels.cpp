// The workspace window's document panels: building one per record, laying
// them out side by side, closing and freeing them, the active frame, and the
// Selected File Info column that follows the active frame.
#include "app/FileDeskForm3.h"

#include "framework/AlignLayout.h"
#include "framework/ErrorBox.h"
#include "framework/MessageEvents.h"
#include "platform/text/VisibleName.h"
#include "shell/PathShape.h"
#include "shell/ShellBrowserError.h"
#include "widgets/VtToolBar.h"

#include <QEvent>
#include <QHash>
#include <QShortcut>

#include <memory>

using namespace widgets;

namespace app {

using framework::Align;

int TForm3::PanelCounter = 0;

namespace {

constexpr int kHeaderHeight = 21;
constexpr int kSizeBarWidth = 7;
constexpr int kCloseImage = 0;
// Where a new panel goes among its left-aligned siblings: after all of them.
constexpr int kAfterSiblings = 999;

}  // namespace

void TForm3::connectActions()
{
    auto on = [this](TVtLabel* label, std::function<void()> handler) {
        connect(label, &TVtLabel::clicked, this, std::move(handler));
    };
    on(linkOpenOrder, [this] { OpenOrderPanel(); });
    on(linkOpenCompany, [this] { OpenCompanyPanel(); });
    on(linkOpenEstimate, [this] { OpenEstimatePanel(); });
    on(linkOpenStore, [this] { OpenStorePanel(); });
    // The label says "Open (Read-Only)", as the panel's Open button does.
    on(lblActionOpen, [this] {
        if (ActiveFrame)
            ActiveFrame->OpenReadOnlySelected();
    });
    on(lblActionEdit, [this] {
        if (ActiveFrame)
            ActiveFrame->EditSelected();
    });
    on(lblActionAdd, [this] {
        if (ActiveFrame)
            ActiveFrame->PostAddFiles();
    });
    on(lblActionDelete, [this] {
        // No focus test here: the label is outside the frame.
        if (ActiveFrame)
            ActiveFrame->PostDeleteSelected();
    });
    for (TVtLabel* label : {lblActionOpen, lblActionEdit, lblActionAdd, lblActionDelete, lblActionCopy,
                            lblActionPaste})
        label->setClickable(true);
    // Ctrl+F searches in the panel worked in last (the first panel before
    // any), wherever the focus is: one shortcut for the window, since one
    // per panel would clash.
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        framework::guarded([this] {
            TFDFrame* frame = ActiveFrame ? ActiveFrame.data() : nullptr;
            if (!frame && Panels && !Panels->isEmpty())
                frame = FrameOf(Panels->first());
            if (frame)
                frame->OpenSearch();
        });
    });
}

// A record already open gets the focus, not a second panel.
void TForm3::OpenOrderPanel() { OpenRecordPanel(RootFolder + QStringLiteral("/Order 1234")); }

void TForm3::OpenCompanyPanel() { OpenRecordPanel(RootFolder + QStringLiteral("/Marlo (3241)")); }

void TForm3::OpenEstimatePanel() { OpenRecordPanel(RootFolder + QStringLiteral("/Estimate 1843")); }

void TForm3::OpenStorePanel() { OpenRecordPanel(RootFolder + QStringLiteral("/Store")); }

void TForm3::OpenFolderPanel(const QString& path, const QString& title)
{
    TVtSizePanel* panel = CreateFolderPanel(this, nullptr, title, path);
    Panels->append(panel);
    panel->setParent(FDHost);
    alignChild(panel, Align::Left);
    FDHost->alignLayout()->setPosition(panel, kAfterSiblings);
    LayoutPanels();
    panel->show();
}

QWidget* TForm3::PanelOfFolder(const QString& folder) const
{
    if (!Panels)
        return nullptr;
    const QString wanted = shell::WithoutTrailingSlash(folder);
    for (QWidget* panel : *Panels)
        if (TFDFrame* frame = FrameOf(panel); frame && frame->RootPath() == wanted)
            return panel;
    return nullptr;
}

void TForm3::FocusPanel(QWidget* panel)
{
    TFDFrame* frame = FrameOf(panel);
    if (!frame)
        return;
    frame->ShellList->setFocus(Qt::OtherFocusReason);
    // Focus arrives only in an active window; the panel is the active
    // frame from now on either way.
    SetActiveFrame(frame);
    UpdateSelectionInfo();
}

QWidget* TForm3::OpenRecordPanel(const QString& folder)
{
    const QString path = shell::WithoutTrailingSlash(folder);
    if (QWidget* open = PanelOfFolder(path)) {
        FocusPanel(open);
        NoteRecordOpened(path);
        return open;
    }
    // A new panel becomes active as any panel does, when the focus enters
    // it: the one the user works in stays the active one meanwhile.
    OpenFolderPanel(path, RecordTitle(path));
    QWidget* panel = Panels->isEmpty() ? nullptr : Panels->last();
    NoteRecordOpened(path);
    return panel;
}

QString TForm3::RecordTitle(const QString& folder) const
{
    const QString name = shell::WithoutTrailingSlash(folder).section(QLatin1Char('/'), -1);
    if (shell::ParentFolderOf(folder) == RootFolder) {
        static const QHash<QString, QString> designed{
            {QStringLiteral("Order 1234"), QStringLiteral("Order 1234")},
            {QStringLiteral("Marlo (3241)"), QStringLiteral("Company Marlo")},
            {QStringLiteral("Estimate 1843"), QStringLiteral("Converted Estimate 1843")},
            {QStringLiteral("Store"), QStringLiteral("Store")},
        };
        if (const auto it = designed.find(name); it != designed.end())
            return it.value();
    }
    return name.isEmpty() ? folder : name;
}

TVtSizePanel* TForm3::CreateFolderPanel(QObject* owner, QWidget* parent, const QString& title, const QString& path)
{
    Q_UNUSED(owner);  // a widget belongs to its parent; the window adopts the panel when placing it
    const int n = ++PanelCounter;
    auto panel = std::make_unique<TVtSizePanel>();
    panel->setObjectName(QStringLiteral("FDPanel%1").arg(n));
    panel->setAccessibleName(title);
    panel->setHotSpotVisible(false);
    panel->setSizeBarStyle(TVtSizeBarStyle::sbsGroove);
    panel->setSizeBarWidth(kSizeBarWidth);

    auto* header = new TVtPanel(panel.get());
    header->setAlign(Align::Top, kHeaderHeight);
    header->setColor(QColor(0x80, 0x80, 0x80));
    header->setCaption(title);
    header->setFontColor(Qt::white);
    header->setAccessibleName(title);

    auto* close = new TVtToolButton(header);
    close->setColor(QColor(255, 0, 0));
    close->setImages(ToolbarImages);
    close->setImageIndex(kCloseImage);
    close->setHint(tr("Close"));
    close->setAccessibleDescription(title);
    alignChild(close, Align::Right, kHeaderHeight);
    QPointer<QWidget> tag = panel.get();
    connect(close, &QToolButton::clicked, this, [this, tag] {
        framework::guarded([&] {
            if (tag)
                ClosePanel(tag);
        });
    });

    auto* frame = new TFDFrame;
    frame->setObjectName(QStringLiteral("FDFrame%1").arg(n));
    std::unique_ptr<TFDFrame> pending(frame);
    frame->SetWorkspacePath(RootFolder);
    try {
        frame->SetRootPath(path);  // raises for a missing folder: the panel goes unused
    } catch (const shell::EShellBrowserError&) {
        if (!m_keepGonePanels)
            throw;
        frame->SetGoneRootPath(path);
    }
    frame->SetTitle(title);
    frame->OnEnter = [this](TFDFrame* sender) { SetActiveFrame(sender); };
    frame->OnExit = [](TFDFrame*) {};
    // The record folder renamed from outside: the header names it anew.
    QPointer<TVtPanel> titled = header;
    QPointer<TVtToolButton> closing = close;
    frame->OnTitleChange = [tag, titled, closing](TFDFrame* sender) {
        const QString title = sender->Title();
        if (tag)
            tag->setAccessibleName(title);
        if (titled) {
            titled->setCaption(title);
            titled->setAccessibleName(title);
        }
        if (closing)
            closing->setAccessibleDescription(title);
    };
    frame->setParent(panel.get());
    pending.release();
    alignChild(frame, Align::Client);
    frame->show();

    if (parent)
        panel->setParent(parent);
    return panel.release();
}

TFDFrame* TForm3::FrameOf(QWidget* panel)
{
    return panel ? panel->findChild<TFDFrame*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TForm3::ClosePanel(QWidget* panel)
{
    if (ActiveFrame && ActiveFrame->parentWidget() == panel) {
        SetActiveFrame(nullptr);
        ActiveShellLink = nullptr;
        UpdateSelectionInfo();
    }
    RemovePanel(panel);
}

void TForm3::RemovePanel(QWidget* panel)
{
    if (Panels && Panels->contains(panel)) {
        panel->hide();
        FDHost->alignLayout()->removeWidget(panel);
        panel->setParent(this);
        Panels->removeOne(panel);
    }
    LayoutPanels();
    // Freed once the click that closed it has been handled completely.
    framework::postMessage(this, framework::WM_RELEASEPANEL, 0, 0, panel);
}

bool TForm3::event(QEvent* event)
{
    if (const framework::MessageEvent* message = framework::MessageEvent::as(event, framework::WM_RELEASEPANEL)) {
        // The panel may be gone already (the window closing first).
        auto* panel = qobject_cast<QWidget*>(message->object());
        if (panel && panel->parent() == this && !(Panels && Panels->contains(panel)))
            delete panel;
        return true;
    }
    return QWidget::event(event);
}

// ---- The active frame and the Selected File Info column -----------------------------

void TForm3::SetActiveFrame(TFDFrame* frame)
{
    ActiveFrame = frame;
    if (!frame)
        return;
    HookShellLink(frame->ShellLink);
    frame->OnListChange = [this](TFDFrame*) { UpdateSelectionInfo(); };
}

void TForm3::HookShellLink(controls::TZavShellLink* link)
{
    if (link == ActiveShellLink)
        return;
    ActiveShellLink = link;
    if (link) {
        link->OnChange = [this](QObject*) { UpdateSelectionInfo(); };
        UpdateSelectionInfo();
    }
    ThumbnailImage->SetShellLink(link);
    // The list may have told its hub of a selection before the preview
    // joined: the first click into a panel both selects and makes the panel
    // the active one. The preview takes that selection as the hub would
    // have passed it on (ID lists, no file system access).
    if (!link || !ActiveFrame || ActiveFrame->ShellLink != link)
        return;
    controls::TZavShellList* list = ActiveFrame->ShellList;
    if (list->selectedCount() != 1)
        return;
    if (controls::TZavShellListItem* item = list->SelectedItem(); item && !item->IsParentFolderItem())
        ThumbnailImage->SelectionChanged(list->FolderIdList(), item->RelativeIdList());
}

void TForm3::UpdateSelectionInfo()
{
    bool anything = false;
    if (ActiveFrame) {
        const int n = ActiveFrame->SelectedCount();
        lblSelectedPath->setText(QStringLiteral("Path: ") + platform::visibleName(ActiveFrame->SelectedPathText()));
        lblSelectedFile->setText(QStringLiteral("File: ") + platform::visibleName(ActiveFrame->SelectedFileText()));
        lblSelectedSize->setText(QStringLiteral("Size: ") + ActiveFrame->SelectedSizeText());
        anything = n > 0;
    } else {
        lblSelectedPath->setText(QStringLiteral("Path: "));
        lblSelectedFile->setText(QStringLiteral("File: "));
        lblSelectedSize->setText(QStringLiteral("Size: "));
    }
    // With nothing selected the preview shows nothing either, not the last
    // picture.
    if (!anything)
        ThumbnailImage->SetPath(QString());
    lblActionOpen->setEnabled(anything);
    // Edit is for documents: a folder has nothing to edit.
    lblActionEdit->setEnabled(anything && !ActiveFrame->SelectedDocumentPaths().isEmpty());
    lblActionDelete->setEnabled(anything);
}

}  // namespace app
