// The form's making: its controls, menu, layout, places bar, texts and the
// settings the dialog components write. Showing, the tree, the status line
// and the commands are in VtShellOpenSaveFormCommands.cpp; the reading of
// names on OK in VtShellOpenSaveFormValidate.cpp.
#include "dialog/form/VtShellOpenSaveForm.h"

#include "dialog/common/VtFileNameRules.h"
#include "dialog/combo/VtShellCombo.h"
#include "dialog/tree/VtShellTree.h"
#include "framework/ErrorBox.h"
#include "framework/ImageList.h"
#include "platform/changes/ChangeService.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace dialog {

namespace {

// The tree width used when no splitter position has been given, that is, when it is negative.
constexpr int kDefaultTreeWidth = 200;
constexpr int kMinimumWidth = 560;
constexpr int kMinimumHeight = 420;

// The theme's icon of that name, or its symbolic form (current themes
// draw only that for many actions).
QIcon themeIcon(const QString& name)
{
    // Falls back to the "-symbolic" name. When neither exists the icon is null, and toolButton
    // then shows text.
    QIcon icon = QIcon::fromTheme(name);
    return icon.isNull() ? QIcon::fromTheme(name + QStringLiteral("-symbolic")) : icon;
}

QToolButton* toolButton(QWidget* parent, const char* iconName, const QString& hint)
{
    auto* button = new QToolButton(parent);
    const QIcon icon = themeIcon(QString::fromLatin1(iconName));
    button->setIcon(icon);
    // Without a picture the button says what it does.
    if (icon.isNull())
        button->setText(hint.section(QLatin1Char('|'), 0, 0).section(QLatin1Char(' '), 0, 1));
    button->setAutoRaise(true);
    // The tool tip holds the whole hint, '|' part included; the accessible name holds only the
    // part before it.
    button->setToolTip(hint);
    button->setAccessibleName(hint.section(QLatin1Char('|'), 0, 0));
    return button;
}

}  // namespace

TVtShellOpenSaveForm::TVtShellOpenSaveForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VtShellOpenSaveForm"));
    setWindowTitle(QStringLiteral("Open"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kMinimumWidth, kMinimumHeight);
    setSizeGripEnabled(true);
    // Order matters here. createMenu hands the menu to m_list, so the controls must exist first.
    // loadPlaces uses the layout that layOutControls puts on the places bar. localizeTexts finds
    // menu entries by the position createMenu gave them.
    createControls();
    createMenu();
    layOutControls();
    loadPlaces();
    localizeTexts();

    // A double-clicked file ends the dialog through the normal OK path.
    m_list->OnDblClickOpen = [this](TVtCustomShellList*, bool& handled) {
        // Marking the event handled keeps the list from opening the item itself; the dialog is
        // accepted through the same done call as the Open button.
        handled = true;
        done(QDialog::Accepted);
    };
    m_list->OnFolderChanged = [this](TVtCustomShellList*) { listFolderChanged(); };
    connect(m_list, &framework::ListView::selectionChanged, this,
            [this] { framework::guarded([this] { listSelectionChanged(); }); });
    connect(m_fileName, &QLineEdit::textChanged, this, [this] {
        // Only typing while the form runs counts as the last input. m_settingName is set while the
        // form writes the box itself.
        if (m_running && !m_settingName)
            m_lastInput = liEdit;
    });
    connect(m_fileTypes, qOverload<int>(&QComboBox::activated), this,
            [this] { framework::guarded([this] { fileTypeChosen(); }); });
    connect(m_readOnly, &QCheckBox::toggled, this,
            [this](bool on) { m_options = WithOption(m_options, osoReadOnly, on); });
    connect(m_help, &QPushButton::clicked, this, [this] {
        if (OnFormHelp)
            OnFormHelp(this);
    });
    connect(m_up, &QToolButton::clicked, this, [this] { framework::guarded([this] { m_list->SelectAncestor(1); }); });
    connect(m_desktop, &QToolButton::clicked, this,
            [this] { framework::guarded([this] { m_list->Folder().SetSpecialFolder(kDesktopFolderNumber); }); });
    connect(m_newFolder, &QToolButton::clicked, this, [this] { framework::guarded([this] { newFolder(); }); });
    connect(m_showTree, &QToolButton::clicked, this,
            [this] { framework::guarded([this] { ShowTree(m_showTree->isChecked()); }); });
    // 2 and 3 are the List and Details entries of the View menu.
    connect(m_listView, &QToolButton::clicked, this, [this] { SetViewStyle(2); });
    connect(m_detailsView, &QToolButton::clicked, this, [this] { SetViewStyle(3); });

    // Volumes among the places come and go with the mount table.
    using namespace platform::shcne;
    // Watches drive add and remove for the whole system (empty path, not recursive) and rebuilds
    // the place buttons on each report.
    m_volumeWatchId = platform::ChangeService::instance().registerWatch(
        this, QString(), false, DRIVEADD | DRIVEREMOVED,
        [this](const platform::ChangeReportPtr&) { framework::guarded([this] { loadPlaces(); }); });

    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(f4, &QShortcut::activated, this, [this] { framework::guarded([this] { toggleLookInDropDown(); }); });
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, [this] { framework::guarded([this] { RefreshAll(); }); });
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, [this] {
        // F12 does nothing when osoAllowTree is off; clicks cannot reach the tree button then,
        // because SetOptions hides it.
        if (HasOption(m_options, osoAllowTree))
            framework::guarded([this] { ShowTree(!m_showTree->isChecked()); });
    });
}

TVtShellOpenSaveForm::~TVtShellOpenSaveForm()
{
    // The id is zeroed as it is handed over, so it is never deregistered a second time.
    platform::ChangeService::instance().deregister(std::exchange(m_volumeWatchId, 0));
    // The controls' links and hooks must not call into a half-destroyed form.
    m_list->OnDblClickOpen = nullptr;
    m_list->OnFolderChanged = nullptr;
    disconnect(m_list, nullptr, this, nullptr);
}

void TVtShellOpenSaveForm::createControls()
{
    m_placesBar = new QWidget(this);
    m_placesBar->setAccessibleName(QStringLiteral("Places"));
    m_lookIn = new QLabel(this);
    m_combo = new TVtShellCombo(this);
    m_combo->setMaxVisibleItems(16);
    // Sets scoAutofill alone as the combo's options.
    m_combo->SetOptions(scoAutofill);
    m_combo->setMinimumWidth(150);
    m_up = toolButton(this, "go-up", QStringLiteral("Up One Level"));
    m_desktop = toolButton(this, "user-desktop", QStringLiteral("Show Desktop"));
    m_newFolder = toolButton(this, "folder-new", QStringLiteral("Create New Folder"));
    m_showTree = toolButton(this, "sidebar-show", QStringLiteral("Show Tree (F12)"));
    m_showTree->setCheckable(true);
    m_listView = toolButton(this, "view-list-bullet", QStringLiteral("List|Displays items in a list."));
    m_detailsView = toolButton(this, "view-list",
                               QStringLiteral("Details|Displays information about each item in the window."));
    m_listView->setCheckable(true);
    m_detailsView->setCheckable(true);
    // The list button starts checked, matching the list style set on m_list below.
    m_listView->setChecked(true);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setHandleWidth(7);
    // Neither pane can be dragged down to nothing.
    m_splitter->setChildrenCollapsible(false);
    // The tree is the splitter's first pane and the list its second; stretch factor 1 on index 1
    // gives extra width to the list.
    m_tree = new TVtShellTree(m_splitter);
    m_tree->SetOptions(stoAutoFill | stoDefaultKeyHandling | stoContextMenus | stoDynamicRefresh);
    m_list = new TVtShellList(m_splitter);
    m_list->SetOptions(sloAutoFill | sloDefaultKeyHandling | sloContextMenus | sloDynamicRefresh);
    m_list->setViewStyle(framework::ViewStyle::List);
    m_splitter->setStretchFactor(1, 1);
    // The tree starts hidden; ShowTree shows it.
    m_tree->hide();
    m_status = new QLabel(this);
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_showExcluded = new QToolButton(this);
    m_showExcluded->setText(QStringLiteral("Show"));
    m_showExcluded->setToolTip(QStringLiteral("Show the items the filter and the hidden-file rule leave out, greyed"));
    m_showExcluded->setCheckable(true);
    m_showExcluded->setAutoRaise(true);
    // Hidden here; nothing in this file shows it.
    m_showExcluded->hide();
    connect(m_showExcluded, &QToolButton::toggled, this,
            [this](bool on) { framework::guarded([this, on] { m_list->SetShowExcluded(on); }); });
    // The status line is refreshed after each fill of the list.
    m_list->OnFillComplete = [this](TVtCustomShellList*) { updateStatusLine(); };
    m_combo->SetShellList(m_list);

    m_fileNameLabel = new QLabel(this);
    m_fileTypesLabel = new QLabel(this);
    m_fileName = new QLineEdit(this);
    m_fileName->setAccessibleName(QStringLiteral("File name"));
    m_fileTypes = new QComboBox(this);
    m_fileTypes->setAccessibleName(QStringLiteral("Files of type"));
    // Buddies let the &-letters of the labels move focus to their controls.
    m_fileNameLabel->setBuddy(m_fileName);
    m_fileTypesLabel->setBuddy(m_fileTypes);
    m_lookIn->setBuddy(m_combo);
    m_readOnly = new QCheckBox(this);
    m_open = new QPushButton(QStringLiteral("&Open"), this);
    // As the default button, Open is pressed by Enter in the name box.
    m_open->setDefault(true);
    m_cancel = new QPushButton(this);
    m_help = new QPushButton(this);
    m_help->hide();
    connect(m_open, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TVtShellOpenSaveForm::createMenu()
{
    m_menu = new QMenu(this);
    QMenu* view = m_menu->addMenu(QString());
    view->setObjectName(QStringLiteral("View"));
    auto* group = new QActionGroup(view);
    // Four entries, whose data is the style 0 to 3. Their texts stay empty until localizeTexts
    // sets them by index.
    for (int style = 0; style < 4; ++style) {
        QAction* action = view->addAction(QString());
        action->setData(style);
        action->setCheckable(true);
        action->setActionGroup(group);
        // Large and small icons are not offered: the dialog lists.
        action->setEnabled(style >= 2);
        // List (2) starts checked, matching the list view set in createControls.
        action->setChecked(style == 2);
        connect(action, &QAction::triggered, this, [this, style] { SetViewStyle(style); });
    }
    m_menu->addSeparator();
    QAction* paste = m_menu->addAction(QString());
    paste->setObjectName(QStringLiteral("Paste"));
    connect(paste, &QAction::triggered, this,
            [this] { framework::guarded([this] { m_list->InvokeVerbOnFolder(QStringLiteral("paste")); }); });
    m_menu->addSeparator();
    QMenu* newMenu = m_menu->addMenu(QString());
    newMenu->setObjectName(QStringLiteral("New"));
    QAction* folder = newMenu->addAction(QString());
    folder->setObjectName(QStringLiteral("Folder"));
    connect(folder, &QAction::triggered, this, [this] { framework::guarded([this] { newFolder(); }); });
    m_menu->addSeparator();
    QAction* properties = m_menu->addAction(QString());
    properties->setObjectName(QStringLiteral("Properties"));
    connect(properties, &QAction::triggered, this,
            [this] { framework::guarded([this] { m_list->InvokeVerbOnFolder(QStringLiteral("properties")); }); });
    // The menu becomes the list's popup menu.
    m_list->SetPopupMenu(m_menu);
}

void TVtShellOpenSaveForm::layOutControls()
{
    // Qt layouts give the arrangement the form keeps while it is resized:
    // the list takes the room, the buttons stay at the right edge and the
    // boxes stretch up to them.
    auto* top = new QHBoxLayout;
    top->addWidget(m_lookIn);
    top->addWidget(m_combo, 1);
    top->addSpacing(8);
    // The tool buttons sit right of the combo, which takes the spare width.
    for (QToolButton* button : {m_up, m_desktop, m_newFolder, m_showTree, m_listView, m_detailsView})
        top->addWidget(button);

    auto* edits = new QGridLayout;
    edits->addWidget(m_fileNameLabel, 0, 0);
    edits->addWidget(m_fileName, 0, 1);
    edits->addWidget(m_open, 0, 2);
    edits->addWidget(m_fileTypesLabel, 1, 0);
    edits->addWidget(m_fileTypes, 1, 1);
    edits->addWidget(m_cancel, 1, 2);
    edits->addWidget(m_readOnly, 2, 1);
    edits->addWidget(m_help, 2, 2);
    // Only column 1 stretches, so the name and type boxes widen and the buttons keep their width.
    edits->setColumnStretch(1, 1);

    auto* status = new QHBoxLayout;
    status->addWidget(m_status, 1);
    status->addWidget(m_showExcluded);

    auto* work = new QVBoxLayout;
    work->addLayout(top);
    // The splitter takes the spare height; the status row and the edits keep theirs.
    work->addWidget(m_splitter, 1);
    work->addLayout(status);
    work->addLayout(edits);

    // loadPlaces relies on this layout being a QVBoxLayout, because it casts m_placesBar->layout()
    // to one.
    auto* places = new QVBoxLayout(m_placesBar);
    places->setContentsMargins(0, 0, 0, 0);
    places->setSpacing(2);

    auto* whole = new QHBoxLayout(this);
    whole->addWidget(m_placesBar);
    whole->addLayout(work, 1);
}

void TVtShellOpenSaveForm::loadPlaces()
{
    auto* layout = static_cast<QVBoxLayout*>(m_placesBar->layout());
    // Empties the bar, stretch included. A stretch item has no widget, and deleting its null
    // widget does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old buttons were deleted above, so their pointers go too.
    m_placeButtons.clear();
    m_places = LoadPlaces();
    // May answer null; the buttons then have no icons.
    framework::ImageList* images = GetSystemImageList(1);
    for (int i = 0; i < int(m_places.size()); ++i) {
        const TVtPlaceData& place = m_places[i];
        auto* button = new QToolButton(m_placesBar);
        button->setText(place.Caption);
        button->setAccessibleName(place.Caption);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setFixedWidth(80);
        if (images)
            button->setIcon(images->icon(place.ImageIndex));
        button->setIconSize(QSize(32, 32));
        // The button keeps its index into m_places. Both lists are rebuilt together on each
        // reload, so indexes stay in step.
        connect(button, &QToolButton::clicked, this, [this, i] {
            framework::guarded([this, i] {
                GoToPlace(i);
                UpdatePlaceButtons();
            });
        });
        layout->addWidget(button);
        m_placeButtons.push_back(button);
    }
    // The stretch keeps the buttons at the top of the bar.
    layout->addStretch(1);
    // During a run the new buttons get their checked state straight away; before a run this waits.
    if (m_running)
        UpdatePlaceButtons();
}

void TVtShellOpenSaveForm::localizeTexts()
{
    m_lookIn->setText(QStringLiteral("Look &in:"));
    m_cancel->setText(QStringLiteral("Cancel"));
    m_help->setText(QStringLiteral("&Help"));
    m_readOnly->setText(QStringLiteral("Open as &read-only"));
    m_fileNameLabel->setText(QStringLiteral("File &name:"));
    m_fileTypesLabel->setText(QStringLiteral("Files of &type:"));
    const QList<QAction*> actions = m_menu->actions();
    // The View submenu is found as the first entry of the menu, as createMenu added it.
    QMenu* view = actions.at(0)->menu();
    view->setTitle(QStringLiteral("&View"));
    view->menuAction()->setStatusTip(QStringLiteral("Contains commands for customizing this window."));
    // Indexed by view style, in the order createMenu gave the entries.
    const char* captions[] = {"Lar&ge Icons", "S&mall Icons", "&List", "&Details"};
    const char* tips[] = {"Displays items by using large icons.", "Displays items by using small icons.",
                          "Displays items in a list.", "Displays information about each item in the window."};
    for (int i = 0; i < 4; ++i) {
        view->actions().at(i)->setText(QString::fromLatin1(captions[i]));
        view->actions().at(i)->setStatusTip(QString::fromLatin1(tips[i]));
    }
    for (QAction* action : actions) {
        // The other entries are found by the object names createMenu gave them.
        if (action->objectName() == QLatin1String("Paste")) {
            action->setText(QStringLiteral("&Paste"));
            action->setStatusTip(QStringLiteral("Inserts the items you have copied or cut into the selected location."));
        } else if (action->objectName() == QLatin1String("Properties")) {
            action->setText(QStringLiteral("P&roperties"));
            action->setStatusTip(QStringLiteral("Displays the properties of the selected items."));
        } else if (QMenu* sub = action->menu(); sub && sub->objectName() == QLatin1String("New")) {
            sub->setTitle(QStringLiteral("Ne&w"));
            action->setStatusTip(QStringLiteral("Contains commands for creating new items."));
            sub->actions().at(0)->setText(QStringLiteral("&Folder"));
            sub->actions().at(0)->setStatusTip(QStringLiteral("Creates a new, empty folder."));
        }
    }
}

QToolButton* TVtShellOpenSaveForm::PlaceButton(int index) const
{
    // Null for an index outside the current buttons.
    return index >= 0 && index < int(m_placeButtons.size()) ? m_placeButtons[index] : nullptr;
}

// ---- Settings -----------------------------------------------------------

void TVtShellOpenSaveForm::SetOptions(TVtOpenSaveOptions options)
{
    m_options = options;
    TVtShellTreeOptions tree = m_tree->Options();
    TVtShellListOptions list = m_list->Options();
    // Sets or clears the matching tree and list bits together. A tree bit of 0 stands for a
    // list-only option: or-ing 0 and and-ing with ~0 leave the tree unchanged.
    auto both = [&](TVtOpenSaveOption option, TVtShellTreeOptions treeBit, TVtShellListOptions listBit) {
        const bool on = HasOption(options, option);
        tree = on ? (tree | treeBit) : (tree & ~treeBit);
        list = on ? (list | listBit) : (list & ~listBit);
    };
    both(osoOleDrag, stoOleDrag, sloOleDrag);
    both(osoOleDrop, stoOleDrop, sloOleDrop);
    both(osoShowHidden, stoShowHidden, sloShowHidden);
    both(osoHideFoldersInListWhenTreeVisible, 0, sloHideFoldersWhenLinkedToTree);
    both(osoFilesCanBeFolders, 0, sloFilesCanBeFolders);
    m_list->setMultiSelect(HasOption(options, osoAllowMultiselect));
    m_tree->SetOptions(tree);
    m_list->SetOptions(list);
    // The read-only box shows unless osoHideReadOnly is set.
    m_readOnly->setVisible(!HasOption(options, osoHideReadOnly));
    m_help->setVisible(HasOption(options, osoShowHelp));
    // Hints off: no tool tips on the form's own buttons.
    for (QToolButton* button : {m_up, m_desktop, m_newFolder, m_showTree, m_listView, m_detailsView})
        button->setToolTipDuration(HasOption(options, osoShowHints) ? -1 : 1);
    // Without osoAllowTree the tree button is hidden.
    m_showTree->setVisible(HasOption(options, osoAllowTree));
}

void TVtShellOpenSaveForm::SetFilter(const QString& filter)
{
    m_filter = filter;
    m_fileTypes->clear();
    // Fields alternate description and mask: "Text|*.txt|All|*" gives entries "Text" and "All",
    // with masks "*.txt" and "*" as item data.
    const QStringList fields = filter.split(QLatin1Char('|'));
    for (int i = 0; i < fields.size(); i += 2) {
        // A trailing '|' leaves an empty last field, which is skipped. A last description with no
        // mask is added with empty data.
        if (fields[i].isEmpty() && i + 1 >= fields.size())
            break;
        m_fileTypes->addItem(fields[i], i + 1 < fields.size() ? fields[i + 1] : QString());
    }
    // The list filters by the entry the box shows: the whole string with
    // its descriptions is no mask (it would hide every file).
    applyListFilter(selectedTypeMask());
}

int TVtShellOpenSaveForm::FilterIndex() const
{
    // 1-based: the first entry is 1, and 0 means there are no entries.
    return m_fileTypes->count() == 0 ? 0 : m_fileTypes->currentIndex() + 1;
}

void TVtShellOpenSaveForm::SetFilterIndex(int index)
{
    // An index from 1 to count selects that entry and runs fileTypeChosen. Any other index falls
    // back to the first entry and applies its mask without firing OnTypeChanged.
    if (index > 0 && m_fileTypes->count() >= index) {
        m_fileTypes->setCurrentIndex(index - 1);
        fileTypeChosen();
    } else if (m_fileTypes->count() > 0) {
        m_fileTypes->setCurrentIndex(0);
        applyListFilter(selectedTypeMask());
    }
}

QString TVtShellOpenSaveForm::selectedTypeMask() const
{
    // No selection gives an empty mask.
    return m_fileTypes->currentIndex() < 0 ? QString() : m_fileTypes->currentData().toString();
}

void TVtShellOpenSaveForm::applyListFilter(const QString& mask)
{
    m_list->SetFileFilter(mask);
}

void TVtShellOpenSaveForm::fileTypeChosen()
{
    // While a pattern from ApplyUserFilter is active, choosing a type also empties the name box.
    if (!m_userFilter.isEmpty())
        m_fileName->clear();
    m_userFilter.clear();
    applyListFilter(selectedTypeMask());
    // OnTypeChanged fires only while the form runs, so setup calls such as SetFilterIndex from
    // PrepareForm stay silent.
    if (m_running && OnTypeChanged)
        OnTypeChanged(this);
}

void TVtShellOpenSaveForm::ApplyUserFilter(const QString& pattern)
{
    m_userFilter = pattern;
    applyListFilter(pattern);
}

void TVtShellOpenSaveForm::SetInitialDir(const QString& folder)
{
    m_initialDir = folder;
    // An empty folder leaves the list where it is.
    if (!folder.isEmpty())
        m_list->Folder().SetPath(folder);
}

QString TVtShellOpenSaveForm::FileName() const
{
    // While running, this is the first selection; before that, the box's text, which PrepareForm
    // writes through SetFileName.
    if (m_running)
        return m_selections.isEmpty() ? QString() : m_selections.first();
    return m_fileName->text();
}

void TVtShellOpenSaveForm::SetFileName(const QString& name)
{
    m_fileName->setText(name);
}

int TVtShellOpenSaveForm::SplitterPosition() const
{
    return m_splitterPosition;
}

void TVtShellOpenSaveForm::SetSplitterPosition(int position)
{
    m_splitterPosition = position;
    applySplitter();
}

void TVtShellOpenSaveForm::applySplitter()
{
    // A negative position becomes 200 and is stored, so SplitterPosition answers 200 afterwards.
    if (m_splitterPosition < 0)
        m_splitterPosition = kDefaultTreeWidth;
    // Before the splitter is laid out its width may be small: with width 0 and position 200 the
    // total is 300 and the sizes are {200, 93} with the 7-pixel handle; with width 800 they are
    // {200, 593}.
    const int total = std::max(m_splitter->width(), m_splitterPosition + 100);
    m_splitter->setSizes({m_splitterPosition, total - m_splitterPosition - m_splitter->handleWidth()});
}

void TVtShellOpenSaveForm::ApplyButtonGlyphs(bool show)
{
    // false leaves any icons already set in place.
    if (!show)
        return;
    m_open->setIcon(themeIcon(QStringLiteral("document-open")));
    m_cancel->setIcon(themeIcon(QStringLiteral("process-stop")));
    m_help->setIcon(themeIcon(QStringLiteral("help-browser")));
}

}  // namespace dialog
