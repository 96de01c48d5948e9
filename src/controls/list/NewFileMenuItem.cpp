#include "controls/list/NewFileMenuItem.h"

namespace controls {

TZavNewFileMenuItem::TZavNewFileMenuItem(QObject* owner, const QString& templateFile, const QString& typeKey,
                                         const QString& typeName)
    : QAction(owner)
    , m_templateFile(templateFile)
    , m_typeKey(typeKey)
    , m_typeName(typeName)
{
    // A type name may hold '&' ("Q&A form"): it is no mnemonic here.
    QString caption = typeName;
    setText(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
}

}  // namespace controls
