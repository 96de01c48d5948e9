/*
 * Builds an Open With dialog for one file, listing the applications for its MIME type first and
 * then every other application, each once. The type comes from the decoded file name, while the
 * raw path bytes are kept for launching. Accepting, or activating a list item, runs
 * OpenWithChosen. It may first make the choice the type's default, then launches the file, and the
 * dialog stays open on any failure.
 */
#include "app/ApplicationChooser.h"

#include "framework/ErrorBox.h"
#include "platform/filetypes/FileTypes.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/Applications.h"
#include "platform/uiobjects/DocumentLauncher.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QSet>
#include <QVBoxLayout>

using namespace platform;

namespace app {

ApplicationChooser::ApplicationChooser(const QByteArray& rawPath, QWidget* parent) : QDialog(parent), m_path(rawPath)
{
    setObjectName(QStringLiteral("ApplicationChooser"));
    // The dialog deletes itself once closed, so nothing should keep its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Only the part after the last slash is decoded; with no slash, lastIndexOf gives -1 and -1 +
    // 1 = 0 keeps the whole path.
    const QString name = decodeFileName(rawPath.mid(rawPath.lastIndexOf('/') + 1));
    setWindowTitle(QStringLiteral("Open With"));
    // By name: the chooser opens at once whatever volume holds the file.
    const FileType type = FileTypes::ofName(name);
    m_mimeType = type.mimeName;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose the application to open \"%1\" with:").arg(name), this));
    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("Applications"));
    QSet<QString> listed;
    // Entries are keyed by application id, so one offered both for the type and in the full list
    // is added only the first time and type matches stay on top.
    auto add = [&](const Application& app) {
        if (listed.contains(app.id))
            return;
        listed.insert(app.id);
        auto* item = new QListWidgetItem(QIcon::fromTheme(app.iconName), app.name, m_list);
        item->setData(Qt::UserRole, app.id);
    };
    for (const Application& app : applicationsForType(m_mimeType))
        add(app);
    for (const Application& app : allApplications())
        add(app);
    // Row 0 is preselected so Open works at once; with an empty list OpenWithChosen finds no item
    // and the dialog stays open.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    layout->addWidget(m_list);
    m_always = new QCheckBox(QStringLiteral("Always use this application for %1").arg(type.typeName), this);
    // Without a MIME type there is nothing to associate the choice with, so the option is
    // disabled.
    m_always->setEnabled(!m_mimeType.isEmpty());
    layout->addWidget(m_always);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        framework::guarded([this] {
            if (OpenWithChosen())
                accept();
        });
    });
    connect(m_list, &QListWidget::itemActivated, this, [this] {
        framework::guarded([this] {
            if (OpenWithChosen())
                accept();
        });
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool ApplicationChooser::OpenWithChosen()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return false;
    const QString appId = item->data(Qt::UserRole).toString();
    QString message;
    // The default is set before launching, and if that fails the file is not opened.
    if (m_always->isChecked() && setDefaultApplication(appId, m_mimeType, &message) != 0) {
        framework::showErrorBox(message);
        return false;
    }
    // A nonzero result means failure, and message then holds the text for the error box.
    if (documentLauncher()->openWith(appId, m_path, &message) != 0) {
        framework::showErrorBox(message);
        return false;
    }
    return true;
}

}  // namespace app
