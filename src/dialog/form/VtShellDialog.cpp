/*
 * TVtShellDialog guards Execute against re-entry and stores the form's geometry in a fixed-size
 * little-endian record. TVtFileDialog keeps its settings itself between runs and forwards each
 * setter to the form while one is shown. Its RunForm creates the form, copies the settings in
 * (PrepareForm), runs it modally, then copies the results back (ReadBackForm). TVtFileDialog also
 * extends the record with the tree flag and the splitter position. TVtCustomOpenDialog sets open
 * defaults and the open title.
 */
#include "dialog/form/VtShellDialog.h"

#include "dialog/form/VtShellOpenSaveForm.h"
#include "dialog/tree/VtShellTree.h"
#include "framework/BusyCursor.h"
#include "framework/Exceptions.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtEndian>
#include <QWidget>

namespace dialog {

namespace {

// The record of SaveDialogState: left, top, width, height (signed 32 bit,
// little-endian), window state and position (one byte each); the file
// dialog adds the tree flag (one byte) and the splitter position.
constexpr int kShellStateSize = 18;
// 18 bytes of the base record plus one tree byte at offset 18 and a 32-bit splitter position at
// offset 19 make 23.
constexpr int kFileStateSize = 23;

void putInt(QByteArray& data, int offset, qint32 value)
{
    // Writes four bytes at the offset, so the caller must have sized the array to at least offset
    // + 4.
    qToLittleEndian<qint32>(value, data.data() + offset);
}

qint32 getInt(const QByteArray& data, int offset)
{
    return qFromLittleEndian<qint32>(data.constData() + offset);
}

}  // namespace

// ---- TVtShellDialog -------------------------------------------------------

TVtShellDialog::TVtShellDialog(QObject* owner) : QObject(owner) {}

TVtShellDialog::~TVtShellDialog() = default;

bool TVtShellDialog::Execute()
{
    // A second call, for example from a handler during the modal loop, raises. The message uses
    // the class name after the last "::", so "dialog::TVtOpenDialog" gives "TVtOpenDialog already
    // executing".
    if (m_executing)
        throw framework::Exception(QString::fromLatin1(metaObject()->className()).section(QLatin1String("::"), -1) +
                                   QStringLiteral(" already executing"));
    m_executing = true;
    // The guard's destructor clears the flag on a normal return and when RunForm raises alike.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_executing};
    return RunForm();
}

void TVtShellDialog::DoInitialized()
{
    if (OnInitialized)
        OnInitialized(this);
}

QWidget* TVtShellDialog::OwnerWindow() const
{
    // Walks up the owners and takes the top-level window of the first widget. With no widget among
    // them the answer is null.
    for (QObject* owner = parent(); owner; owner = owner->parent())
        if (auto* widget = qobject_cast<QWidget*>(owner))
            return widget->window();
    return nullptr;
}

QByteArray TVtShellDialog::SaveDialogState() const
{
    // Layout: ints at offsets 0, 4, 8 and 12, the window state at 16, the position at 17.
    QByteArray data(kShellStateSize, '\0');
    putInt(data, 0, FormLeft);
    putInt(data, 4, FormTop);
    putInt(data, 8, FormWidth);
    putInt(data, 12, FormHeight);
    data[16] = char(FormWindowState);
    data[17] = char(FormPosition);
    return data;
}

void TVtShellDialog::LoadDialogState(const QByteArray& state)
{
    // A longer record is accepted and its extra bytes ignored; the file dialog's 23-byte record
    // relies on this.
    if (state.size() < kShellStateSize)
        throw framework::Exception(QStringLiteral("The dialog state is damaged: %1 bytes where %2 are needed")
                                       .arg(state.size())
                                       .arg(kShellStateSize));
    const int windowState = quint8(state[16]);
    const int position = quint8(state[17]);
    // Both bytes are checked before any field is assigned, so a damaged record leaves the settings
    // unchanged.
    if (windowState > wsMaximized || position > poScreenCenter)
        throw framework::Exception(QStringLiteral("The dialog state is damaged: unknown window state or position"));
    FormLeft = getInt(state, 0);
    FormTop = getInt(state, 4);
    FormWidth = getInt(state, 8);
    FormHeight = getInt(state, 12);
    FormWindowState = TWindowState(windowState);
    FormPosition = TPosition(position);
    // A geometry from another screen setup is moved onto a screen that is
    // here, so the form never opens where nobody can see it.
    if (FormPosition == poDesigned && QGuiApplication::primaryScreen()) {
        // A zero or negative stored size becomes 1, so the rectangle is never empty and can
        // intersect a screen.
        const QRect wanted(FormLeft, FormTop, std::max(FormWidth, 1), std::max(FormHeight, 1));
        bool visible = false;
        for (QScreen* screen : QGuiApplication::screens())
            visible = visible || screen->availableGeometry().intersects(wanted);
        if (!visible) {
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            // Centres on the primary screen: a 1920x1080 screen and an 800x600 form give left 560
            // and top 240. A form wider than the screen gets the screen's left edge.
            FormLeft = screen.left() + std::max(0, (screen.width() - wanted.width()) / 2);
            FormTop = screen.top() + std::max(0, (screen.height() - wanted.height()) / 2);
        }
    }
}

// ---- TVtFileDialog --------------------------------------------------------

TVtFileDialog::TVtFileDialog(QObject* owner) : TVtShellDialog(owner) {}

TVtFileDialog::~TVtFileDialog()
{
    delete m_form.data();
}

void TVtFileDialog::SetOptions(TVtOpenSaveOptions options)
{
    m_options = options;
    // Forwarding lets a change made during the run, for example from OnTypeChanged, reach the
    // shown form.
    if (m_form)
        m_form->SetOptions(options);
}

void TVtFileDialog::SetFilter(const QString& filter)
{
    m_filter = filter;
    if (m_form)
        m_form->SetFilter(filter);
}

int TVtFileDialog::FilterIndex() const
{
    // Between runs this is the stored index, which ReadBackForm updated from the form.
    return m_form ? m_form->FilterIndex() : m_filterIndex;
}

void TVtFileDialog::SetFilterIndex(int index)
{
    m_filterIndex = index;
    if (m_form)
        m_form->SetFilterIndex(index);
}

void TVtFileDialog::SetFormSplitterPos(int position)
{
    m_splitterPos = position;
    if (m_form)
        m_form->SetSplitterPosition(position);
}

TVtShellOpenSaveForm* TVtFileDialog::Form() const
{
    return m_form;
}

QString TVtFileDialog::FileName() const
{
    if (m_form)
        return m_form->FileName();
    // Without a form, this is the first file of the last run, or empty when there was none or the
    // run was cancelled.
    return m_files.isEmpty() ? QString() : m_files.first();
}

TVtShellOpenSaveForm* TVtFileDialog::CreateDialogForm()
{
    // Parented to the owner window, which may be null.
    return new TVtShellOpenSaveForm(OwnerWindow());
}

bool TVtFileDialog::RunForm()
{
    // m_form is set only while a run is in progress, so this catches a run started past Execute's
    // own guard.
    if (m_form)
        throw framework::Exception(QStringLiteral("%1 already executing").arg(objectName()));
    // The busy cursor covers building the form and the OnInitialized handler. It is released
    // before exec, so the modal loop shows the normal cursor.
    framework::BusyCursor cursor;
    std::unique_ptr<TVtShellOpenSaveForm> form(CreateDialogForm());
    PrepareForm(*form);
    // m_form is set after PrepareForm, so the FileName call inside PrepareForm still answers from
    // the last run's files. The guard object below is declared after the unique_ptr and is
    // destroyed first, so Form() is null again before the form is deleted.
    m_form = form.get();
    struct Forget {
        QPointer<TVtShellOpenSaveForm>& form;
        ~Forget() { form = nullptr; }
    } forget{m_form};
    // OnInitialized already sees the prepared form through Form().
    DoInitialized();
    cursor.release();
    const bool confirmed = form->exec() == QDialog::Accepted;
    // Runs on cancel as well, so options and geometry are remembered either way; only the files
    // depend on acceptance.
    ReadBackForm(*form);
    return confirmed;
}

void TVtFileDialog::PrepareForm(TVtShellOpenSaveForm& form)
{
    form.ShellList()->OnAddItem = OnAddListItem;
    form.ShellTree()->OnAddItem = OnAddTreeItem;
    form.OnFormClose = OnFormClose;
    form.OnFormShow = OnFormShow;
    form.OnTypeChanged = OnTypeChanged;
    form.OnFolderChanged = OnFolderChanged;
    form.OnSelectionChanged = OnSelectionChanged;
    form.SetInitialDir(InitialDir);
    form.SetFileName(FileName());
    form.SetDefaultExt(DefaultExt);
    form.SetOptions(m_options);
    // The default -1 keeps the form's own size for that dimension.
    if (FormWidth > 0 || FormHeight > 0)
        form.resize(FormWidth > 0 ? FormWidth : form.width(), FormHeight > 0 ? FormHeight : form.height());
    // A negative left or top, the default, leaves placement to the window system.
    if (FormPosition == poDesigned && FormLeft >= 0 && FormTop >= 0)
        form.move(FormLeft, FormTop);
    if (FormWindowState == wsMaximized)
        form.setWindowState(Qt::WindowMaximized);
    // The filter is set before its index, because SetFilterIndex selects among entries that
    // SetFilter creates.
    form.SetFilter(m_filter);
    form.SetFilterIndex(m_filterIndex);
    form.SetSplitterPosition(m_splitterPos);
    form.ApplyButtonGlyphs(ShowButtonGlyphs);
    form.OnFormHelp = OnHelp;
}

void TVtFileDialog::ReadBackForm(TVtShellOpenSaveForm& form)
{
    m_options = form.Options();
    // A cancelled run leaves no files.
    m_files = form.result() == QDialog::Accepted ? form.Files() : QStringList();
    // The restored geometry is kept for a maximized form, whose maximized state is stored apart. A
    // minimized form is stored as normal.
    const QRect normal = form.normalGeometry().isValid() ? form.normalGeometry() : form.geometry();
    FormLeft = normal.left();
    FormTop = normal.top();
    FormWidth = normal.width();
    FormHeight = normal.height();
    FormWindowState = form.isMaximized() ? wsMaximized : wsNormal;
    m_filterIndex = form.FilterIndex();
    m_splitterPos = form.SplitterPosition();
}

QByteArray TVtFileDialog::SaveDialogState() const
{
    QByteArray data = TVtShellDialog::SaveDialogState();
    data.resize(kFileStateSize);
    // The tree byte comes from the options, and loading writes it back into osoShowTree.
    data[18] = HasOption(m_options, osoShowTree) ? 1 : 0;
    putInt(data, 19, m_splitterPos);
    return data;
}

void TVtFileDialog::LoadDialogState(const QByteArray& state)
{
    // The full size is checked before the base part loads, so a short record changes nothing.
    if (state.size() < kFileStateSize)
        throw framework::Exception(QStringLiteral("The dialog state is damaged: %1 bytes where %2 are needed")
                                       .arg(state.size())
                                       .arg(kFileStateSize));
    TVtShellDialog::LoadDialogState(state);
    m_options = WithOption(m_options, osoShowTree, state[18] != 0);
    m_splitterPos = getInt(state, 19);
}

// ---- TVtCustomOpenDialog --------------------------------------------------

TVtCustomOpenDialog::TVtCustomOpenDialog(QObject* owner) : TVtFileDialog(owner)
{
    // The open defaults: hide read-only, allow tree, hints, drag, drop and hidden files
    // (0x3A8010).
    SetOptions(kDefaultOpenOptions);
}

void TVtCustomOpenDialog::PrepareForm(TVtShellOpenSaveForm& form)
{
    TVtFileDialog::PrepareForm(form);
    // An empty Title gives "Open".
    form.setWindowTitle(Title.isEmpty() ? QStringLiteral("Open") : Title);
    form.OpenButton()->setText(QStringLiteral("&Open"));
}

}  // namespace dialog
