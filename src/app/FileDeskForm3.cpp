/*
 * Builds and runs the workspace window. The constructor sets the window font and background,
 * builds the widget tree (tab strip on top, a left column of three boxes, the job strip, and
 * FDHost for the document panels), wires the actions and sizes the window; the session placement
 * and FormCreate run under guards. FormCreate only arms m_startupPending, so StartupActions runs
 * once, after the first paint or 500 ms after a show. A close while file jobs run is refused and
 * asks whether to cancel; after a cancel, the tracker's finished signal closes the window. Each
 * resize shares FDHost's width among the open panels.
 */
#include "app/FileDeskForm3.h"

#include "controls/fileops/FileJobs.h"
#include "controls/fileops/FileOperationDialogRunner.h"
#include "controls/fileops/FileWorkHistory.h"
#include "framework/AlignLayout.h"
#include "framework/ErrorBox.h"
#include "framework/ImageList.h"
#include "widgets/VtLabel.h"
#include "widgets/VtLinkLabel.h"
#include "widgets/VtPanel.h"
#include "widgets/VtTabStrip.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <utility>

using namespace widgets;

namespace app {

using framework::Align;
using framework::AlignLayout;

namespace {

// "navy" of the design.
const QColor kNavy(0x00, 0x00, 0x80);

// height is passed to alignChild unchanged, so the -1 default is alignChild's own case.
TVtLabel* addLabel(QWidget* parent, const QString& caption, Align align, int height = -1)
{
    auto* label = new TVtLabel(caption, parent);
    alignChild(label, align, height);
    return label;
}

// A label sized by its text (the designed auto-size), with margins.
TVtLabel* addAutoLabel(QWidget* parent, const QString& caption, const QMargins& margins)
{
    // Auto-size and margins are entries of the parent's AlignLayout for this label, so they are
    // set after alignChild has placed it at the top.
    auto* label = addLabel(parent, caption, Align::Top);
    AlignLayout* layout = AlignLayout::of(parent);
    layout->setAutoSize(label, true);
    layout->setMargins(label, margins);
    return label;
}

TVtLinkLabel* addLink(QWidget* parent, const QString& caption)
{
    auto* link = new TVtLinkLabel(caption, parent);
    // Every link is top-aligned at a fixed 19 px, stacking in the order the links are made.
    alignChild(link, Align::Top, 19);
    return link;
}

}  // namespace

TForm3::TForm3(const RootFolderSearch& search, QWidget* parent)
    : QWidget(parent), m_search(search)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Form3"));
    // Tahoma is not a Linux font: the desktop's sans font at the designed
    // pixel height.
    QFont windowFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Pixels rather than points, so the text is kFontPixels (11) high whatever the screen
    // resolution.
    windowFont.setPixelSize(kFontPixels);
    setFont(windowFont);
    // The client area is filled with the palette's button colour instead of the window colour.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // Widgets must exist before connectActions connects to them.
    createComponents();
    connectActions();
    move(0, 0);
    resize(kClientWidth, kClientHeight);
    // Runs after the designed position and size are set, so a stored session can replace them.
    framework::guarded([this] { PlaceWindowAsLeft(); });

    // The creation guard: an error of FormCreate is shown and the window
    // opens anyway.
    framework::guarded([this] { FormCreate(); });
}

TForm3::~TForm3()
{
    // Guarded as FormCreate is, so an error is shown instead of leaving the destructor.
    framework::guarded([this] { FormDestroy(); });
}

void TForm3::createComponents()
{
    // The layout is made with the window as parent; later code reaches it through
    // AlignLayout::of(this), so the local is only needed to construct it.
    auto* layout = new AlignLayout(this);
    Q_UNUSED(layout);

    Panel1 = new TVtPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlign(Align::Top, 65);

    TabControl1 = new TVtTabStrip(Panel1);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setTabs({QStringLiteral("Products"), QStringLiteral("Company"),
                          QStringLiteral("Total"), QStringLiteral("Notes"),
                          QStringLiteral("Documents"), QStringLiteral("Activities"),
                          QStringLiteral("User Defined")});
    // Index 4 of the list above is "Documents".
    TabControl1->setCurrentIndex(4);
    alignChild(TabControl1, Align::Bottom, 25);

    Panel2 = new TVtPanel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAlign(Align::Left, 153);
    Panel2->setBevel(TVtBevel::bvFlat);
    Panel2->setPadding(QMargins(5, 5, 5, 5));

    // Actions (131 px) and Folders (162 px) are top-aligned and Selection is client-aligned, so
    // Selection gets what Panel2 has left below 293 px.
    createActionsBox();
    createFoldersBox();
    createSelectionBox();

    createJobsStrip();

    FDHost = new TVtPanel(this);
    FDHost->setObjectName(QStringLiteral("FDHost"));
    FDHost->setAlign(Align::Client);

    ToolbarImages = CreateToolbarImages(this);
}

void TForm3::createJobsStrip()
{
    // The work of the runner the program installed; a window made without
    // one (tests) has an empty tracker.
    const auto runner = std::dynamic_pointer_cast<controls::DialogFileOperationRunner>(platform::fileOperationRunner());
    // Null when no runner is installed or it is not a DialogFileOperationRunner; the strip then
    // gets a null tracker and closeEvent never asks.
    m_jobs = runner ? runner->Jobs() : nullptr;
    JobsStrip = new controls::FileJobsStrip(m_jobs, this);
    // Starts at height 0; each rowsChanged sets the height the strip asks for.
    alignChild(JobsStrip, Align::Bottom, 0);
    connect(JobsStrip, &controls::FileJobsStrip::rowsChanged, this,
            [this] { AlignLayout::of(this)->setExtent(JobsStrip, JobsStrip->wantedHeight()); });
    if (m_jobs) {
        connect(m_jobs, &controls::FileJobs::finished, this, [this] {
            // Deferred to the event loop so close runs after the signal has been handled;
            // closeEvent checks the tracker again then.
            if (m_closeWhenWorkEnds)
                QTimer::singleShot(0, this, &QWidget::close);
        });
    }
}

void TForm3::closeEvent(QCloseEvent* event)
{
    // No tracker or no jobs left: the session is saved and the close goes ahead.
    if (!m_jobs || m_jobs->isEmpty()) {
        framework::guarded([this] { SaveSession(); });
        QWidget::closeEvent(event);
        return;
    }
    // Ignoring keeps the window open while work runs.
    event->ignore();
    // Cancelled already: the window goes when the work has cleaned up.
    if (m_closeWhenWorkEnds)
        return;
    // A question already open is brought forward instead of a second one; the QPointer is null
    // again once the box deletes itself on close.
    if (m_closeQuestion) {
        m_closeQuestion->raise();
        m_closeQuestion->activateWindow();
        return;
    }
    askToCloseDuringWork();
}

void TForm3::askToCloseDuringWork()
{
    auto* box = new QMessageBox(QMessageBox::Question, tr("File work"),
                                tr("File work is still running. Cancel it and close?"), QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* stop = box->addButton(tr("Cancel Work and Close"), QMessageBox::DestructiveRole);
    QPushButton* keep = box->addButton(tr("Keep Working"), QMessageBox::RejectRole);
    // A stray Enter or Escape never throws work away.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    m_closeQuestion = box;
    // finished fires for every button and for Escape; only the destructive button goes on.
    connect(box, &QMessageBox::finished, this, [this, box, stop] {
        if (box->clickedButton() != stop)
            return;
        m_closeWhenWorkEnds = true;
        // The work may have ended while the box was open, when the finished handler saw the flag
        // still false, so the close has to be queued here.
        if (!m_jobs || m_jobs->isEmpty()) {
            QTimer::singleShot(0, this, &QWidget::close);
            return;
        }
        // The close follows from the finished handler once the cancelled work has cleaned up.
        m_jobs->cancelAll();
    });
    // open() shows the box window-modal and returns at once, so the event loop keeps running jobs.
    box->open();
}

void TForm3::createActionsBox()
{
    Panel4 = new TVtPanel(Panel2);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setAlign(Align::Top, 131);
    Panel4->setBevel(TVtBevel::bvTiled);
    Panel4->setPadding(QMargins(5, 0, 5, 0));

    Label4 = addLabel(Panel4, QStringLiteral("Common Actions"), Align::Top, 25);
    Label4->setBold(true);
    Label4->setAlignment(Qt::AlignCenter);

    const QMargins actionMargins(0, 2, 0, 1);
    auto action = [&](const char* name, const QString& caption, bool enabled) {
        TVtLabel* label = addAutoLabel(Panel4, caption, actionMargins);
        label->setObjectName(QLatin1String(name));
        label->setFontColor(kNavy);
        label->setEnabled(enabled);
        return label;
    };
    // Only Add starts enabled; UpdateSelectionInfo sets the others from the active frame.
    lblActionOpen = action("lblActionOpen", QStringLiteral("Open (Read-Only)"), false);
    lblActionEdit = action("lblActionEdit", QStringLiteral("Edit"), false);
    lblActionAdd = action("lblActionAdd", QStringLiteral("Add ..."), true);
    lblActionDelete = action("lblActionDelete", QStringLiteral("Delete"), false);
    // Copy and Paste have no action and are never enabled.
    lblActionCopy = action("lblActionCopy", QStringLiteral("Copy"), false);
    lblActionPaste = action("lblActionPaste", QStringLiteral("Paste"), false);
}

void TForm3::createFoldersBox()
{
    Panel6 = new TVtPanel(Panel2);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setAlign(Align::Top, 162);
    Panel6->setBevel(TVtBevel::bvTiled);
    Panel6->setPadding(QMargins(5, 0, 5, 5));

    Label1 = addLabel(Panel6, QStringLiteral("Additional Folders"), Align::Top, 18);
    Label1->setBold(true);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // Called between Label1 and Label12, so the top-aligned field sits between them.
    CreateRecordFinder();
    Label12 = addLabel(Panel6, QStringLiteral("(click to open)"), Align::Top, 19);
    Label12->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    linkOpenOrder = addLink(Panel6, QStringLiteral("Order 1234"));
    linkOpenOrder->setObjectName(QStringLiteral("linkOpenOrder"));
    linkOpenCompany = addLink(Panel6, QStringLiteral("Company Marlo"));
    linkOpenCompany->setObjectName(QStringLiteral("linkOpenCompany"));
    // The caption says 1842; the panel it opens is the estimate 1843.
    linkOpenEstimate = addLink(Panel6, QStringLiteral("Converted Estimate 1842"));
    linkOpenEstimate->setObjectName(QStringLiteral("linkOpenEstimate"));
    linkOpenStore = addLink(Panel6, QStringLiteral("Store"));
    linkOpenStore->setObjectName(QStringLiteral("linkOpenStore"));
}

void TForm3::createSelectionBox()
{
    Panel5 = new TVtPanel(Panel2);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setAlign(Align::Client);
    Panel5->setBevel(TVtBevel::bvTiled);
    Panel5->setPadding(QMargins(5, 0, 5, 0));

    Label2 = addLabel(Panel5, QStringLiteral("Selected File Info"), Align::Top, 25);
    Label2->setBold(true);
    Label2->setAlignment(Qt::AlignCenter);

    const QMargins infoMargins(0, 2, 0, 2);
    auto info = [&](const char* name, const QString& caption) {
        TVtLabel* label = addAutoLabel(Panel5, caption, infoMargins);
        label->setObjectName(QLatin1String(name));
        label->setFontPixelSize(kSmallFontPixels);
        label->setFontColor(Qt::black);
        label->setWordWrap(true);
        return label;
    };
    lblSelectedPath = info("lblSelectedPath", QStringLiteral("Path: "));
    lblSelectedFile = info("lblSelectedFile", QStringLiteral("File: "));
    lblSelectedSize = info("lblSelectedSize", QStringLiteral("Size: "));

    // An empty placeholder; the preview goes into the space below it.
    Label6 = addLabel(Panel5, QString(), Align::Top, 19);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setFontPixelSize(kSmallFontPixels);
    Label6->setFontColor(Qt::black);
    Label6->setWordWrap(true);

    // The thumbnail is client-aligned, so it takes whatever height of Panel5 the labels above
    // leave.
    ThumbnailImage = new controls::TZavThumbnailImage(Panel5);
    ThumbnailImage->setObjectName(QStringLiteral("ThumbnailImage"));
    ThumbnailImage->setAccessibleName(tr("Preview"));
    ThumbnailImage->SetBevelOuter(controls::bvNone);
    alignChild(ThumbnailImage, Align::Client);
}

void TForm3::FormCreate()
{
    // LayoutPanels does nothing while this is null, so resizes before FormCreate are harmless.
    Panels = std::make_unique<QList<QWidget*>>();
    // One undo history for all panels, kept while they navigate.
    new controls::FileWorkHistory(this);
    LocateRootFolder(m_search, RootFolder);
    // The panels open later, from paintEvent or showEvent, not during construction.
    m_startupPending = true;
}

void TForm3::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_startupPending)
        return;
    // Cleared before queueing, so later paints queue nothing more.
    m_startupPending = false;
    // After this paint has reached the screen, not inside it.
    QTimer::singleShot(0, this, [this] { framework::guarded([this] { StartupActions(); }); });
}

void TForm3::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_startupPending)
        return;
    // A window that is shown but never painted (minimised at once, say)
    // still gets its panel, a little later.
    QTimer::singleShot(500, this, [this] {
        if (!m_startupPending)
            return;
        m_startupPending = false;
        framework::guarded([this] { StartupActions(); });
    });
}

void TForm3::StartupActions()
{
    // Set before the panels open, so StartupDone() already reads true for code the start-up runs.
    m_startupDone = true;
    // Places named on the command line take the place of the last
    // session; with neither, the first record opens.
    if (!m_startupLocations.isEmpty())
        ShowLocations(std::exchange(m_startupLocations, {}));
    else if (!RestoreSession())
        OpenOrderPanel();
    // Runs after the panels are open, so the side column reflects the active frame.
    UpdateSelectionInfo();
    // What other programs asked for while the window was starting.
    ShowPendingRequests();
}

void TForm3::FormDestroy()
{
    // The panels themselves belong to the window and go with it.
    Panels.reset();
}

void TForm3::FormResize() { LayoutPanels(); }

void TForm3::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    framework::guarded([this] { FormResize(); });
}

void TForm3::LayoutPanels()
{
    // Also guards resizes that arrive before FDHost or the panel list exists.
    if (!Panels || !FDHost)
        return;
    AlignLayout* layout = FDHost->alignLayout();
    const int count = int(Panels->size());
    // std::max avoids dividing by zero when no panel is open; the loop then runs zero times.
    // Example: FDHost 788 px wide with 3 panels gives 262 px each.
    const int width = FDHost->contentsRect().width() / std::max(count, 1);
    for (int i = 0; i < count; ++i) {
        QWidget* panel = Panels->at(i);
        // The last panel is client-aligned and takes the remainder, in the example 788 − 2·262 =
        // 264 px, so rounding leaves no gap.
        layout->setAlign(panel, i == count - 1 ? Align::Client : Align::Left);
        layout->setExtent(panel, width);
    }
    // Applies the new alignments and widths at once.
    layout->activate();
}

}  // namespace app
