// Drop data from another program: the names a data object offers through
// text/uri-list or the file-group descriptor records. The first byte says
// which formats the object offers; the fields that follow are their bytes.
#include "FuzzSupport.h"

#include "shell/DropData.h"

#include <QMimeData>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t offered = data[0];
    const QList<QByteArray> fields = fuzz::splitFields(fuzz::bytesOf(data + 1, size - 1), 3);
    QMimeData mime;
    if (offered & 1)
        mime.setData(QStringLiteral("text/uri-list"), fields[0]);
    if (offered & 2)
        mime.setData(shell::kFileGroupDescriptorWMime, fields[1]);
    if (offered & 4)
        mime.setData(shell::kFileGroupDescriptorMime, fields[2]);
    const std::optional<QStringList> names = shell::FileNamesFromDataObject(&mime);
    fuzz::check(names.has_value(), "a data object gave no answer");
    // A descriptor record holds one name of at most 260 characters.
    if (!(offered & 1))
        for (const QString& name : *names)
            fuzz::check(name.size() <= 260, "a descriptor name is longer than its record");
    return 0;
}
