#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QCheckBox;
class QListWidget;

namespace app {

// "Open With" > "Other Application…": every installed application, the
// ones for the document's type first; the chosen one opens the document,
// and with "Always use" becomes the type's default in the user's
// mimeapps.list.
class ApplicationChooser : public QDialog {
public:
    ApplicationChooser(const QByteArray& rawPath, QWidget* parent = nullptr);

    QListWidget* List() const { return m_list; }
    QCheckBox* AlwaysUse() const { return m_always; }
    // Opens the document with the selected application (and makes it the
    // default when asked); says why not in a message box.
    bool OpenWithChosen();

private:
    QByteArray m_path;
    QString m_mimeType;
    QListWidget* m_list = nullptr;
    QCheckBox* m_always = nullptr;
};

}  // namespace app
