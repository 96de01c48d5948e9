// The form's reading of what the user chose: the list's selection into the
// name box, and on OK the name box text into full paths.

#include "dialog/form/VtShellOpenSaveForm.h"

#include "dialog/common/VtFileNameRules.h"
#include "dialog/form/VtPathFacts_p.h"
#include "dialog/combo/VtShellCombo.h"
#include "dialog/link/VtShellLink.h"
#include "framework/ErrorBox.h"
#include "framework/MessageDialog.h"
#include "platform/filetypes/FileTypes.h"
#include "shell/FolderLister.h"
#include "shell/PathShape.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace dialog {

namespace {

// Wraps a name in double quotes, so "a.txt" comes out as "\"a.txt\"". A name box holding several
// such names contains a quote, which is how ValidateFileNames knows to split it with
// ParseQuotedNames.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// An extension counts as known when FileTypes maps it to a MIME name other than the generic
// application/octet-stream. applyDefaultExtension keeps a known extension as typed instead of
// adding one.
bool knownExtension(const QString& extension)
{
    return platform::FileTypes::ofExtension(extension).mimeName != QLatin1String("application/octet-stream");
}

}  // namespace

// Does nothing until the form is running. Only selected items that are not folders are counted.
// Two or more give a space-separated list of quoted names, and exactly one gives its display name.
// Zero, as when only folders are selected, leaves the name box text as it was. m_settingName is
// true exactly while the program writes the text.
void TVtShellOpenSaveForm::listSelectionChanged()
{
    if (!m_running)
        return;
    std::vector<TVtShellListData*> files;
    for (framework::ListItem* item : m_list->selectedItems()) {
        // Every item in m_list is taken to be a TVtShellListItem; an item without shell data is
        // skipped.
        TVtShellListData* data = static_cast<TVtShellListItem*>(item)->ShellData();
        if (data && !data->IsFolder())
            files.push_back(data);
    }
    // Selecting a.txt and b.txt writes "a.txt" "b.txt" into the name box.
    if (files.size() > 1) {
        QStringList names;
        for (TVtShellListData* data : files)
            names << quoted(NamePart(data->Path()));
        m_settingName = true;
        m_fileName->setText(names.join(QLatin1Char(' ')));
        m_settingName = false;
    } else if (files.size() == 1) {
        m_settingName = true;
        m_fileName->setText(files.front()->DisplayName());
        m_settingName = false;
    }
    // This is set even when the text was not touched. ValidateFileNames then takes the selected
    // item's own path for a single name instead of resolving the typed text.
    m_lastInput = liList;
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

// While waitForFacts has a nested loop running (m_checking is set), a second OK is ignored. Any
// other result sets m_checkCancelled, quits that loop and then goes on to close the form. For OK,
// allowed starts false, so the form stays open unless the guarded block reaches ValidateFileNames
// and it returns true.
void TVtShellOpenSaveForm::done(int result)
{
    if (m_checking) {
        // OK is already waiting for a server; Cancel ends the wait.
        if (result == QDialog::Accepted)
            return;
        m_checkCancelled = true;
        m_checking->quit();
    }
    if (result == QDialog::Accepted) {
        bool allowed = false;
        framework::guarded([&] {
            const QString text = m_fileName->text();
            const QString name = NamePart(text);
            if (HasWildcard(name) && !text.contains(QLatin1Char('"'))) {
                // A pattern filters the list instead of closing.
                if (!FolderPart(text).isEmpty())
                    ValidateFileNames(FolderPart(text));
                ApplyUserFilter(name);
                m_fileName->setText(name);
                m_fileName->selectAll();
                return;
            }
            allowed = ValidateFileNames(text);
        });
        if (!allowed)
            return;
    }
    // The process's current directory is left alone: other parts of the
    // program resolve relative names against it.
    QDialog::done(result);
}

QString TVtShellOpenSaveForm::currentFolderPath() const
{
    return m_list->FolderPath();
}

// A path on a volume that FolderLister reports as slow is answered from the list's own items when
// possible, and only otherwise by waiting on the server. Any other path is read directly and
// always gives true. False means no answer came, and facts is then left as the caller passed it.
bool TVtShellOpenSaveForm::pathFacts(const QString& path, bool resolveLinks, TVtPathFacts& facts)
{
    const QString volume = shell::FolderLister::SlowVolumeOf(path);
    if (volume.isEmpty()) {
        facts = readPathFacts(path, resolveLinks);
        return true;
    }
    return listedFacts(path, facts) || waitForFacts(volume, path, resolveLinks, facts);
}

// The list answers only when it has finished loading, holds the whole folder, and shows the path's
// own folder. The list's path gets a slash appended before the comparison: a list at /srv/share
// matches the path /srv/share/a.txt, whose folder part is "/srv/share/". A name with no match
// gives false.
bool TVtShellOpenSaveForm::listedFacts(const QString& path, TVtPathFacts& facts) const
{
    // Only an item the list shows answers: a name it lacks may be filtered
    // out, hidden, or new on the server, and a missed file would be
    // overwritten without the question.
    if (m_list->IsLoading() || !m_list->ListedWhole()
        || FolderPart(path) != AppendCharIfMissing(m_list->FolderPath(), QLatin1Char('/')))
        return false;
    const QString name = NamePart(path);
    if (name.isEmpty())
        return false;
    // Names are compared with case, so A.txt does not answer for a.txt.
    for (int row = 0; row < m_list->count(); ++row) {
        TVtShellListData* data = m_list->ItemData(row);
        if (!data || NamePart(data->Path()) != name)
            continue;
        // A link's target and a file's write permission for this user are
        // the server's to tell.
        if (data->IsLink() || HasOption(m_options, osoNoReadOnlyReturn))
            return false;
        // The facts are reset first, so every field besides the three set here (such as isSymLink
        // and linkTarget) keeps its default value.
        facts = {};
        facts.exists = true;
        facts.isDir = data->IsFolder();
        facts.writable = true;
        return true;
    }
    return false;
}

// Runs a nested event loop until the lookup calls back, the timer runs out, or done() quits it on
// Cancel. state, facts and loop are captured by reference and outlive the loop because they are
// locals of this call. The result is true only for an answer that arrived without a cancel. A
// timeout shows a warning naming the folder, and a cancel returns false silently.
bool TVtShellOpenSaveForm::waitForFacts(const QString& volume, const QString& path, bool resolveLinks,
                                        TVtPathFacts& facts)
{
    // state stays Waiting when the loop was ended by Cancel.
    enum { Waiting, Answered, Silent } state = Waiting;
    QEventLoop loop;
    PathFactsLookup lookup(volume, path, resolveLinks, [&](const TVtPathFacts& answer) {
        facts = answer;
        state = Answered;
        loop.quit();
    });
    QTimer patience;
    patience.setSingleShot(true);
    connect(&patience, &QTimer::timeout, &loop, [&] {
        state = Silent;
        loop.quit();
    });
    patience.start(m_serverWaitMs);

    // The form stays drawn and Cancel works; nothing else may start while
    // OK is unanswered.
    std::vector<QWidget*> disabled;
    // Only direct children that are enabled now are disabled and remembered. Those the form had
    // already disabled therefore stay disabled once the wait ends.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != m_cancel && child != m_status && child->isEnabled()) {
            child->setEnabled(false);
            disabled.push_back(child);
        }
    // The trailing slash is removed so a folder path still gives a name: /srv/share/docs/ gives
    // docs.
    const QString name = NamePart(shell::WithoutTrailingSlash(path));
    m_status->setText(QStringLiteral("Checking %1\u2026").arg(name));
    m_checkCancelled = false;
    // done() uses this pointer to tell that OK is waiting and to end the wait.
    m_checking = &loop;
    loop.exec();
    m_checking = nullptr;
    for (QWidget* child : disabled)
        child->setEnabled(true);
    // Replaces the "Checking" text with the form's normal status line.
    updateStatusLine();
    if (m_checkCancelled || state == Answered)
        return state == Answered && !m_checkCancelled;
    // /srv/share/docs/ loses its slash, then its name, then the slash again, which gives
    // /srv/share.
    const QString folder = shell::WithoutTrailingSlash(FolderPart(shell::WithoutTrailingSlash(path)));
    framework::showWarning(this, QStringLiteral("The server holding %1 does not answer.").arg(folder));
    m_fileName->setFocus();
    return false;
}

// A folder is opened by moving the combo to its absolute path. Returning true makes
// ValidateFileNames stop without closing the form, and the name box text is left selected for
// retyping.
bool TVtShellOpenSaveForm::openIfFolder(const QString& path, const TVtPathFacts& facts)
{
    if (!facts.isDir)
        return false;
    const QFileInfo info(path);
    m_combo->SelectedFolder().SetPath(info.absoluteFilePath());
    m_fileName->selectAll();
    return true;
}

// Nothing changes without a default extension. An extension that FileTypes knows is kept, and
// osoExtensionDifferent is set. Otherwise the first mask of the chosen type supplies the
// extension. With default "txt" and type "*.log;*.tmp", "/home/u/notes" becomes
// "/home/u/notes.log" and the flag is set. With type "*.*" it becomes "/home/u/notes.txt" and the
// flag is cleared. "notes." takes the extension without doubling the dot.
QString TVtShellOpenSaveForm::applyDefaultExtension(const QString& path)
{
    if (m_defaultExt.isEmpty())
        return path;
    const QString extension = ExtensionOf(path);
    if (!extension.isEmpty() && knownExtension(extension)) {
        m_options |= OpenSaveBit(osoExtensionDifferent);
        return path;
    }
    // The extension of the chosen type's first mask; a mask whose extension
    // is a pattern (".*") names no extension to add.
    QString typeExtension = ExtensionOf(selectedTypeMask().section(QLatin1Char(';'), 0, 0).trimmed());
    if (HasWildcard(typeExtension))
        typeExtension.clear();
    const QString dotted = path.endsWith(QLatin1Char('.')) ? path : path + QLatin1Char('.');
    if (typeExtension.isEmpty()) {
        m_options &= ~OpenSaveBit(osoExtensionDifferent);
        return dotted + m_defaultExt;
    }
    if (typeExtension.compare(extension, Qt::CaseInsensitive) == 0)
        return path;
    const bool different =
        typeExtension.compare(QLatin1Char('.') + m_defaultExt, Qt::CaseInsensitive) != 0;
    m_options = WithOption(m_options, osoExtensionDifferent, different);
    return dotted + typeExtension.mid(1);
}

// Fills m_selections with one full path per accepted name and returns true only when each name
// reaches CheckFileName and passes. Quoted text is split into several names; otherwise the whole
// text is one name. An empty resolved path is skipped. Any refusal clears m_selections.
bool TVtShellOpenSaveForm::ValidateFileNames(const QString& text)
{
    m_selections.clear();
    // Names are read in the folder the tree shows, even when the list has
    // not followed it yet.
    m_list->FlushLinkedSelection();
    const QStringList names = text.contains(QLatin1Char('"')) ? ParseQuotedNames(text) : QStringList{text};
    const QString current = currentFolderPath();
    bool result = false;
    auto fail = [this] {
        m_selections.clear();
        return false;
    };
    for (const QString& name : names) {
        if (!HasOption(m_options, osoNoValidate) && !IsValidFileNameText(text)) {
            framework::showWarning(this, QStringLiteral("%1\nThe above file name is invalid.").arg(text));
            return fail();
        }
        // An empty current folder resolves names against the root.
        QString path = ResolvePath(current.isEmpty() ? QStringLiteral("/") : current, name);
        if (path.isEmpty())
            continue;
        const bool dereference = !HasOption(m_options, osoNoDereferenceLinks);
        TVtPathFacts facts;
        if (!pathFacts(path, dereference, facts))
            return fail();
        // When a name is a folder, validation ends there. Names accepted before it keep their
        // selections and result, and with none, the selections are cleared.
        if (openIfFolder(path, facts)) {
            if (!result)
                m_selections.clear();
            return result;
        }
        // With dereferencing on, a link is replaced by its target before any further checks.
        if (dereference && facts.isSymLink && !facts.linkTarget.isEmpty())
            path = facts.linkTarget;
        if (names.size() == 1) {
            TVtShellListData* selected = m_list->SelectedData();
            // When the last input came from the list and the selected item has a path, that exact
            // path is used. The default extension and the name matching are then skipped.
            if (m_lastInput == liList && selected && !selected->Path().isEmpty()) {
                path = selected->Path();
            } else {
                path = applyDefaultExtension(path);
                const QString folder = FolderPart(path);
                // A typed name in another folder, such as /home/u typed as ../x/a.txt resolving to
                // /home/x/a.txt, has its folder looked up. The combo moves there when that folder
                // is a directory.
                if (folder.compare(AppendCharIfMissing(current, QLatin1Char('/')), Qt::CaseSensitive) != 0) {
                    TVtPathFacts folderFacts;
                    if (!pathFacts(folder, false, folderFacts))
                        return fail();
                    if (folderFacts.isDir)
                        m_combo->SelectedFolder().SetPath(folder);
                }
                // Names differing only in case are different files here: an
                // exact match wins; without one, a single match in another
                // case is taken and two are a question for the user.
                const QString wanted = NamePart(path);
                framework::ListItem* exact = nullptr;
                std::vector<framework::ListItem*> matches;
                // The scan stops at the first exact match, so any case-only matches collected
                // before it are ignored.
                for (int row = 0; row < m_list->count(); ++row) {
                    framework::ListItem* item = m_list->item(row);
                    TVtShellListData* data = static_cast<TVtShellListItem*>(item)->ShellData();
                    if (!data)
                        continue;
                    const QString caption = NamePart(data->Path());
                    if (caption == wanted) {
                        exact = item;
                        break;
                    }
                    if (caption.compare(wanted, Qt::CaseInsensitive) == 0)
                        matches.push_back(item);
                }
                if (exact) {
                    path = static_cast<TVtShellListItem*>(exact)->ShellData()->Path();
                } else if (matches.size() == 1) {
                    path = static_cast<TVtShellListItem*>(matches.front())->ShellData()->Path();
                } else if (matches.size() > 1) {
                    framework::showWarning(
                        this, QStringLiteral("More than one file has the name '%1'.\n\nChoose one from the list of files.")
                                  .arg(wanted));
                    m_list->makeCurrent(matches.front());
                    m_list->setFocus();
                    return fail();
                }
            }
        }
        // The final path is asked about without following links; a refusal there ends the whole
        // validation.
        result = CheckFileName(path);
        if (!result)
            return fail();
        m_selections << path;
    }
    // When every name was skipped, result is still false, and nothing is selected.
    if (!result)
        m_selections.clear();
    return result;
}

// The path is looked up without following links. An existing file is refused when it is not
// writable under osoNoReadOnlyReturn, and needs a yes under osoOverwritePrompt. Anything else is
// refused under osoFileMustExist and needs a yes under osoCreatePrompt. With none of these
// options, the path passes.
bool TVtShellOpenSaveForm::CheckFileName(const QString& path)
{
    TVtPathFacts facts;
    if (!pathFacts(path, false, facts))
        return false;
    if (facts.exists && !facts.isDir) {
        if (!facts.writable && HasOption(m_options, osoNoReadOnlyReturn)) {
            framework::showWarning(
                this, QStringLiteral("%1\nThis file exists with Read Only attributes.\nPlease use a different file name.")
                          .arg(path));
            return false;
        }
        if (HasOption(m_options, osoOverwritePrompt))
            return framework::showWarning(this,
                                          QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path),
                                          framework::mbYes | framework::mbNo) == framework::mbYes;
        return true;
    }
    if (HasOption(m_options, osoFileMustExist)) {
        framework::showWarning(
            this, QStringLiteral("%1\nFile not found.\nPlease verify the correct file name was given.").arg(path));
        return false;
    }
    if (HasOption(m_options, osoCreatePrompt))
        return framework::askConfirmation(
                   this, QStringLiteral("%1\nThis file does not exist.\n\nCreate the file?").arg(NamePart(path))) ==
               framework::mbYes;
    return true;
}

}  // namespace dialog
