#pragma once

// TZavNewFileMenuItem: the entry of a background menu's New submenu for one
// kind of new file, made from one file of the user's Templates folder
// (docs/platform.md, "New menu"). Plain data behind a QAction; the menu
// that holds it does the creating.
//
// User-interface thread only, as every QAction. Nothing here fails.

#include <QAction>
#include <QString>

namespace controls {

class TZavNewFileMenuItem : public QAction {
    Q_OBJECT
public:
    // `templateFile`: the full path of the template (empty for an empty new
    // file); `typeKey`: the new file's extension with its dot, or empty;
    // `typeName`: the caption and the stem of new files' names.
    TZavNewFileMenuItem(QObject* owner, const QString& templateFile, const QString& typeKey,
                        const QString& typeName);

    QString TypeName() const { return m_typeName; }
    QString TypeKey() const { return m_typeKey; }
    QString TemplateFile() const { return m_templateFile; }

private:
    QString m_templateFile;
    QString m_typeKey;
    QString m_typeName;
};

}  // namespace controls
