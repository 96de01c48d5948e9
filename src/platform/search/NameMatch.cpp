#include "platform/search/NameMatch.h"

#include "platform/text/TextServices.h"

namespace platform {

SearchWords::SearchWords(const QString& typed)
{
    const QStringList words = typed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const QString folded = foldForMatch(word.trimmed());
        if (folded.isEmpty())
            continue;
        if (!folded.contains(QLatin1Char('*')) && !folded.contains(QLatin1Char('?'))) {
            m_plain.append(folded);
            continue;
        }
        // ';' separates masks for matchSpec: inside one typed word it is
        // an ordinary character, which only a mask-free word could mean.
        QString mask = folded;
        mask.replace(QLatin1Char(';'), QLatin1Char('?'));
        if (!mask.startsWith(QLatin1Char('*')) && !mask.endsWith(QLatin1Char('*')))
            mask = QLatin1Char('*') + mask + QLatin1Char('*');
        m_masks.append(mask);
    }
}

bool SearchWords::matchesName(QStringView name) const
{
    if (isEmpty())
        return false;
    const QString folded = foldForMatch(name);
    for (const QString& word : m_plain)
        if (!folded.contains(word))
            return false;
    for (const QString& mask : m_masks)
        if (!matchSpec(QStringView(folded), QStringView(mask)))
            return false;
    return true;
}

}  // namespace platform
