#pragma once

#include "platform/uiobjects/ShellUIObjects.h"

#include <QByteArray>

// The tip of a file-system object, as a Linux file manager's tooltip reads:
// "Type: ...", "Size: ..." (files), "Date modified: ...", one per line; a
// link adds its target. With slow tips (QITIPF_USESLOWTIP) a folder adds how
// many items it holds. Facts are read when the tip is asked for.
namespace platform {

enum : std::uint32_t {
    QITIPF_DEFAULT = 0x0,
    QITIPF_USESLOWTIP = 0x8,
};

class ShellInfoTip final : public QueryInfo {
public:
    // `path`: the object's raw path; `typeName`: its type as the folder names it.
    ShellInfoTip(QByteArray path, QString typeName);
    // 0, or the errno of a vanished object.
    int infoTip(std::uint32_t flags, QString& result) override;

    // "N items" of a folder (hidden ones included), at most `limit` counted;
    // -1 when it cannot be read.
    static qint64 countItems(const QByteArray& folder, qint64 limit);

private:
    QByteArray m_path;
    QString m_typeName;
};

}  // namespace platform
