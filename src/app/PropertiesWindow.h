#pragma once

#include "platform/posix/FileFacts.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace platform {
class ClosableRelay;
}

namespace app {

class CountingItem;

// The Properties window of one or several objects. Everything that may
// wait on a file system (stat, counting a folder's contents, chmod, chgrp)
// runs on workers: the window opens at once and fills in as the answers
// come; a folder's size grows while it is counted. One object: name
// (renamed through the shell's rename, with its messages), type, location,
// size, creation, modification and access times, owner, group and
// permissions (editable where this user may change them), the application
// that opens it. Several: their number, total size and common location.
class PropertiesWindow : public QDialog {
    Q_OBJECT
public:
    PropertiesWindow(const QStringList& paths, QWidget* parent = nullptr);
    ~PropertiesWindow() override;

    // Counting has ended for every object.
    bool CountingDone() const;
    // What the window says, for tests: the row's value by its caption.
    QString Value(const QString& caption) const;
    // The permission box "Owner"/"Group"/"Others" x "read"/"write"/"execute".
    QCheckBox* PermissionBox(int who, int what) const;
    QComboBox* GroupBox() const { return m_groupBox; }
    QLineEdit* NameEdit() const { return m_name; }
    // Renames the one object to the name in the name field; says why not
    // in a message box. True when it was renamed (or left unchanged).
    bool ApplyName();

private:
    void build();
    void startReading();
    void factsRead(int index, const platform::FileFacts& facts);
    void updateCounts();
    void permissionToggled();
    void groupChosen(int index);
    void changeDone(const QString& message, const QByteArray& rawPath);
    void showFacts(const platform::FileFacts& facts);
    QLabel* addRow(const QString& caption);

    QStringList m_paths;
    std::shared_ptr<platform::ClosableRelay> m_relay;
    std::vector<std::shared_ptr<CountingItem>> m_counting;
    std::vector<platform::FileFacts> m_facts;
    int m_factsPending = 0;
    QTimer* m_poll = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_contains = nullptr;
    QComboBox* m_groupBox = nullptr;
    QCheckBox* m_permission[3][3] = {};
    QLabel* m_permissionNote = nullptr;
    std::vector<std::pair<QString, QLabel*>> m_rows;
    bool m_settingFacts = false;
};

// The program's Properties window and application chooser, installed as
// the platform's ShellWindows for every view and the open-file dialog.
void installShellWindows();

}  // namespace app
