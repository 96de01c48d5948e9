/*
 * Turns the verb list a subclass gives for a set of CMF_* flags into menu entries, and maps a
 * chosen command back to its verb by offset or by name. queryContextMenu numbers each entry as
 * first plus the verb's fixed offset, so invokeCommand and getCommandString can find the same verb
 * again from that offset alone. Running the verb is left to the subclass's runVerb.
 */
#include "platform/uiobjects/VerbContextMenu.h"

#include <algorithm>
#include <cerrno>

namespace platform {

int VerbContextMenu::queryContextMenu(std::vector<ContextMenuEntry>& menu, int position, int first, int last,
                                      std::uint32_t flags, int& usedIds)
{
    usedIds = 0;
    if (first < 1 || last < first)
        return EINVAL;
    std::vector<ContextMenuEntry> entries;
    for (const MenuVerb& verb : verbs(flags)) {
        if ((flags & CMF_DEFAULTONLY) && !verb.isDefault)
            continue;
        // Verbs whose offset does not fit the id range are left out. With first 100 and last 105,
        // only offsets 0 to 5 are shown, and Rename at 7 is dropped.
        if (verb.offset > last - first)
            continue;
        // No separator starts the list or follows another separator. It takes the verb's submenu
        // so that it sits beside that verb.
        if (verb.separatorBefore && !entries.empty() && !entries.back().separator) {
            ContextMenuEntry separator;
            separator.separator = true;
            separator.submenu = verb.submenu;
            entries.push_back(separator);
        }
        ContextMenuEntry entry;
        entry.commandId = first + verb.offset;
        entry.verb = verb.verb;
        entry.caption = verb.caption;
        entry.helpText = verb.helpText;
        entry.enabled = verb.enabled;
        entry.isDefault = verb.isDefault && !(flags & CMF_NODEFAULT);
        entry.submenu = verb.submenu;
        entries.push_back(entry);
        // usedIds is one past the highest offset shown, not the number of entries: offsets 0 and 8
        // give 9.
        usedIds = std::max(usedIds, verb.offset + 1);
    }
    // A negative position, or one past the end, appends the entries.
    const auto at = position < 0 || std::size_t(position) > menu.size() ? menu.end() : menu.begin() + position;
    menu.insert(at, entries.begin(), entries.end());
    return 0;
}

int VerbContextMenu::invokeCommand(const InvokeCommandInfo& info, ContextMenuOutcome* outcome)
{
    ContextMenuOutcome own;
    ContextMenuOutcome& result = outcome ? *outcome : own;
    result = {};
    for (const MenuVerb& verb : verbs(info.flags)) {
        // An empty verb name chooses the command by offset; otherwise the name is compared without
        // regard to case.
        const bool named = info.verb.isEmpty() ? verb.offset == info.commandOffset
                                               : verb.verb.compare(info.verb, Qt::CaseInsensitive) == 0;
        if (!named)
            continue;
        if (!verb.enabled)
            return EPERM;
        return runVerb(verb, info, result);
    }
    return EINVAL;
}

int VerbContextMenu::getCommandString(int commandOffset, std::uint32_t type, QString& result)
{
    for (const MenuVerb& verb : verbs(CMF_EXPLORE | CMF_CANRENAME | CMF_EXTENDEDVERBS)) {
        if (verb.offset != commandOffset)
            continue;
        switch (type) {
        case GCS_VERBA:
        case GCS_VERBW:
            result = verb.verb;
            return 0;
        case GCS_HELPTEXTA:
        case GCS_HELPTEXTW:
            result = verb.helpText;
            return 0;
        case GCS_VALIDATEA:
        case GCS_VALIDATEW:
            return 0;
        default:
            return EINVAL;
        }
    }
    return EINVAL;
}

}  // namespace platform
