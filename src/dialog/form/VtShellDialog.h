#pragma once

// The dialog components: the non-visual face of the file dialog. A window
// owns one, sets its properties and calls Execute, which creates a fresh
// TVtShellOpenSaveForm, copies the settings into it, runs it modally and
// copies back the chosen files, the options the user changed and the
// window's geometry - so the next run opens where the user left off.
//
// User-interface thread only. Failures: re-entering Execute raises
// framework::Exception "<class> already executing" and leaves the running
// dialog alone; any exception while preparing, running or reading back
// frees the form and clears the running state before it propagates.

#include "dialog/form/VtOpenSaveOptions.h"
#include "dialog/list/VtShellList.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QWidget;

namespace dialog {

class TVtShellOpenSaveForm;

enum TPosition : std::uint8_t { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };

class TVtShellDialog : public QObject {
    Q_OBJECT
public:
    explicit TVtShellDialog(QObject* owner = nullptr);
    ~TVtShellDialog() override;

    // True when the user confirmed.
    bool Execute();

    TPosition FormPosition = poScreenCenter;
    int FormLeft = -1;
    int FormTop = -1;
    int FormWidth = -1;
    int FormHeight = -1;
    TWindowState FormWindowState = wsNormal;
    QString Title;
    std::function<void(QObject* sender)> OnInitialized;
    std::function<void(QObject* sender)> OnFormShow;
    std::function<void(QObject* sender)> OnFormClose;

    // The remembered geometry as a fixed little-endian record (see the
    // implementation); loading refuses a record too short and moves a
    // geometry that would put the form off every screen back onto one.
    virtual QByteArray SaveDialogState() const;
    virtual void LoadDialogState(const QByteArray& state);

protected:
    virtual void DoInitialized();
    virtual bool RunForm() = 0;
    // The window the form belongs to: the first widget among the owners.
    QWidget* OwnerWindow() const;

private:
    bool m_executing = false;
};

class TVtFileDialog : public TVtShellDialog {
    Q_OBJECT
public:
    explicit TVtFileDialog(QObject* owner = nullptr);
    ~TVtFileDialog() override;

    TVtOpenSaveOptions Options() const { return m_options; }
    void SetOptions(TVtOpenSaveOptions options);
    QString Filter() const { return m_filter; }
    void SetFilter(const QString& filter);
    // While the form is shown: its current entry.
    int FilterIndex() const;
    void SetFilterIndex(int index);
    QString InitialDir;
    QString DefaultExt;
    int HelpContext = 0;
    QStringList HistoryList;
    int FormSplitterPos() const { return m_splitterPos; }
    void SetFormSplitterPos(int position);
    bool ShowButtonGlyphs = false;

    TVtShAddItemEvent OnAddListItem;
    TVtShAddItemEvent OnAddTreeItem;
    TVtShAddItemEvent OnAddComboItem;  // kept, not handed to the form
    std::function<void(QObject* sender)> OnFolderChanged;
    std::function<void(QObject* sender)> OnSelectionChanged;
    std::function<void(QObject* sender)> OnTypeChanged;
    std::function<void(QObject* sender)> OnHelp;

    // The full names chosen in the last run, in the order given.
    QStringList Files() const { return m_files; }
    // While the form is shown: the form's; otherwise the first of Files.
    QString FileName() const;
    // The form of the current run (none between runs).
    TVtShellOpenSaveForm* Form() const;

    QByteArray SaveDialogState() const override;
    void LoadDialogState(const QByteArray& state) override;

protected:
    bool RunForm() override;
    virtual TVtShellOpenSaveForm* CreateDialogForm();
    virtual void PrepareForm(TVtShellOpenSaveForm& form);
    virtual void ReadBackForm(TVtShellOpenSaveForm& form);

private:
    TVtOpenSaveOptions m_options = 0;
    QString m_filter;
    int m_filterIndex = 1;
    int m_splitterPos = -1;
    QStringList m_files;
    QPointer<TVtShellOpenSaveForm> m_form;
};

class TVtCustomOpenDialog : public TVtFileDialog {
    Q_OBJECT
public:
    explicit TVtCustomOpenDialog(QObject* owner = nullptr);

protected:
    void PrepareForm(TVtShellOpenSaveForm& form) override;
};

class TVtOpenDialog : public TVtCustomOpenDialog {
    Q_OBJECT
public:
    using TVtCustomOpenDialog::TVtCustomOpenDialog;
};

}  // namespace dialog
