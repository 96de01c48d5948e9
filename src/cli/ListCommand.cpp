/*
 * Implements ls. It parses --details and --all, opens the one operand's folder in a TShellBrowser,
 * then walks its objects with NextObject and writes each one as a line of escaped, tab-separated
 * cells into an OutputBuffer. The column list is fixed once before the walk, so every row has the
 * same number of cells. Each row's room is reserved up front so writeEscaped can write straight
 * into the block, and a failed flush at the end gives exit code 1.
 */
#include "cli/Commands.h"
#include "cli/EscapedText.h"
#include "cli/OutputBuffer.h"

#include "platform/namespace/ShellConstants.h"
#include "shell/ShellBrowser.h"

#include <QList>
#include <QRegularExpression>

#include <vector>

using namespace shell;

namespace cli {

namespace {

// "trash:///", "computer:///": a place of the namespace, not a relative
// path (a folder named "trash:" is "./trash:").
bool isLocationUri(const QString& path)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(path).hasMatch();
}

// The columns a details view shows at first, after the name (column 0,
// which is the name already printed).
QList<int> defaultColumns(TShellBrowser& browser)
{
    QList<int> columns;
    // Without a ShellFolder2 interface there is no column count, so details rows carry only the
    // name.
    const auto folder = platform::queryInterface<platform::ShellFolder2>(browser.ShellFolder());
    if (!folder)
        return columns;
    const int count = folder->columnCount();
    // Starts at 1 so the name never repeats. For example, a count of 5 with columns 2 and 4 on by
    // default gives {2, 4}.
    for (int column = 1; column < count; ++column)
        if (browser.ColumnState(column) & platform::SHCOLSTATE_ONBYDEFAULT)
            columns.append(column);
    return columns;
}

}  // namespace

int listCommand(const QStringList& arguments)
{
    QStringList options, operands;
    splitOptions(arguments, {QStringLiteral("--details"), QStringLiteral("--all")}, options, operands);
    const bool details = options.contains(QStringLiteral("--details"));
    const bool all = options.contains(QStringLiteral("--all"));
    // More than one operand is refused; no operand falls through to the empty-path check, which
    // prints the usage.
    if (operands.size() > 1) {
        reportError(QStringLiteral("ls takes one folder"));
        return 2;
    }
    const QString path = operands.value(0);
    if (path.isEmpty()) {
        reportError(QStringLiteral("usage: vantrel-shell ls [--details] [--all] PATH"));
        return 2;
    }

    TShellBrowser browser;
    browser.SetShowErrorMessages(false);
    // A location URI goes to SetFolder unchanged; anything else is made absolute first.
    browser.SetFolder(isLocationUri(path) ? path : absoluteArgumentPath(path));
    // Must follow SetFolder, since defaultColumns reads the browser's current folder.
    const QList<int> columns = details ? defaultColumns(browser) : QList<int>();

    OutputBuffer out(stdout);
    std::vector<QString> texts(std::size_t(columns.size()) + 1);  // one row's cells
    while (browser.NextObject()) {
        // Ghosted objects are skipped unless --all was given.
        if (!all && browser.IsGhosted())
            continue;
        texts[0] = browser.DisplayName(true);
        for (qsizetype i = 0; i < columns.size(); ++i)
            texts[std::size_t(i) + 1] = browser.DetailsText(columns[i], false);
        // For a name plus two columns, this is 3 bytes for two tabs and the line break, plus 4
        // bytes per UTF-16 unit of each cell.
        qsizetype room = qsizetype(texts.size());  // the tabs and the line break
        for (const QString& text : texts)
            room += escapedRoom(text);
        // The pointer is valid only until the next room or flush, so the whole row is written
        // before commit.
        char* at = out.room(room);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0)
                *at++ = '\t';
            at = writeEscaped(at, texts[i]);
        }
        *at++ = '\n';
        out.commit(at);
    }
    // A write error from any flush inside room during the walk is remembered, so this one check
    // covers the whole listing.
    if (!out.flush()) {
        reportError(QStringLiteral("cannot write the listing"));
        return 1;
    }
    return 0;
}

}  // namespace cli
