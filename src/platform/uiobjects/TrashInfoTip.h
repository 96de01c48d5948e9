#pragma once

#include "platform/uiobjects/ShellUIObjects.h"

#include <QByteArray>

// The tip of a Trash entry: "Original location: ...", "Date deleted: ...",
// then its type and, for files, its size.
namespace platform {

class TrashInfoTip final : public QueryInfo {
public:
    TrashInfoTip(QByteArray entryPath, QString typeName);
    int infoTip(std::uint32_t flags, QString& result) override;

private:
    QByteArray m_entryPath;
    QString m_typeName;
};

}  // namespace platform
