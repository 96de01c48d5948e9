/*
 * Turns key texts such as "Ctrl+A" or "^A" into single-key sequences by peeling modifier prefixes
 * and letting Qt parse what is left. The seven-entry shortcut table is built from those texts
 * once, on the first call to Shortcut. ShortcutMatches compares a key press against a table entry
 * using only Shift, Ctrl and Alt.
 */
#include "dialog/common/VtShortcuts.h"

#include <QKeyEvent>

#include <array>

namespace dialog {

QKeySequence ShortcutFromText(const QString& text)
{
    QString rest = text.trimmed();
    Qt::KeyboardModifiers mods;
    // Prefixes may come in any order and may repeat. "Shift+^A" gives Shift and Ctrl with "A" left
    // over.
    for (;;) {
        if (rest.startsWith(QLatin1String("Shift+"), Qt::CaseInsensitive)) {
            mods |= Qt::ShiftModifier;
            rest = rest.mid(6);
        } else if (rest.startsWith(QLatin1String("Ctrl+"), Qt::CaseInsensitive)) {
            mods |= Qt::ControlModifier;
            rest = rest.mid(5);
        } else if (rest.startsWith(QLatin1Char('^')) && rest.size() > 1) {
            mods |= Qt::ControlModifier;
            rest = rest.mid(1);
        } else if (rest.startsWith(QLatin1String("Alt+"), Qt::CaseInsensitive)) {
            mods |= Qt::AltModifier;
            rest = rest.mid(4);
        } else {
            break;
        }
    }
    const QKeySequence key = QKeySequence::fromString(rest, QKeySequence::PortableText);
    // Text that names no key, or more than one chord (such as "A, B", whose count is 2), gives an
    // empty sequence.
    if (key.isEmpty() || key.count() != 1)
        return {};
    // key() keeps the bare key. The modifiers come only from the prefixes peeled above.
    return QKeySequence(QKeyCombination(mods, key[0].key()));
}

QKeySequence Shortcut(TVtShortcut entry)
{
    // The texts follow the order of TVtShortcut: select all, delete, copy, cut, paste, refresh
    // (F5), rename (F2).
    static const std::array<QKeySequence, scShortcutCount> table = [] {
        const char* texts[scShortcutCount] = {"Ctrl+A", "Del", "Ctrl+C", "Ctrl+X", "Ctrl+V", "F5", "F2"};
        std::array<QKeySequence, scShortcutCount> keys;
        for (int i = 0; i < scShortcutCount; ++i)
            keys[std::size_t(i)] = ShortcutFromText(QString::fromLatin1(texts[i]));
        return keys;
    }();
    // An entry outside the enum gives an empty sequence, which ShortcutMatches treats as no match.
    return entry >= 0 && entry < scShortcutCount ? table[std::size_t(entry)] : QKeySequence();
}

bool ShortcutMatches(TVtShortcut entry, const QKeyEvent& event)
{
    const QKeySequence key = Shortcut(entry);
    if (key.isEmpty())
        return false;
    const Qt::KeyboardModifiers relevant = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // Meta and the keypad flag are masked off, so keypad keys match their main-block entries.
    Qt::KeyboardModifiers mods = event.modifiers() & relevant;
    // Shift is dropped for Delete only, so Shift+Del matches scDelete; Shift+Ctrl+A does not match
    // select all.
    if (entry == scDelete)
        mods &= ~Qt::ShiftModifier;
    return key[0].key() == Qt::Key(event.key()) && key[0].keyboardModifiers() == mods;
}

}  // namespace dialog
