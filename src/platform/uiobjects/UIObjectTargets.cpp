/*
 * Turns the children a folder was asked about into targets that hold the absolute list, the
 * attributes, the parsing name and, for names starting with '/', the raw path. Any child that
 * fails ends the whole call with its errno. requestForTargets turns targets into an outcome for
 * the caller's own step.
 */
#include "platform/uiobjects/UIObjectTargets.h"

#include "platform/posix/FileNameCodec.h"

namespace platform {

int resolveUIObjectTargets(ShellFolder& folder, const std::vector<const ItemIdList*>& children,
                           UIObjectTargets& result)
{
    // After a failure, result may still hold the targets resolved before the failing child.
    result.clear();
    if (children.empty())
        return EINVAL;
    for (const ItemIdList* child : children) {
        const int count = idListCount(child);
        if (count == 0)
            return EINVAL;
        // A deeper list is asked of the folder that holds its last item.
        ShellFolder* owner = &folder;
        RefPtr<ShellFolder> bound;
        const ItemIdList* last = child;
        if (count > 1) {
            IdListPtr parent(idListCloneFirst(child, count - 1));
            if (const int error = folder.bindToObject(parent.get(), bound))
                return error;
            owner = bound.get();
            last = idListLast(child);
        }
        UIObjectTarget target;
        target.attributes = owner->attributesOf(last, kUIObjectAttributeMask);
        // Zero attributes within the mask is taken to mean the object is gone.
        if (target.attributes == 0)
            return ENOENT;
        StrRet parsing;
        if (owner->displayNameOf(last, SHGDN_FORPARSING, parsing) != 0)
            return EINVAL;
        // Virtual objects parse to names such as "computer:///": no path.
        target.parsingName = parsing.text;
        if (parsing.text.startsWith(QLatin1Char('/')))
            target.path = encodeFileName(parsing.text);
        // Joins the folder's own absolute list with the child, whether the child has one item or
        // more.
        target.absolute.reset(idListConcat(folder.absoluteIdList(), child));
        if (!target.absolute)
            return ENOMEM;
        result.push_back(std::move(target));
    }
    return 0;
}

void requestForTargets(const UIObjectTargets& targets, ContextMenuRequest request, ContextMenuOutcome& outcome)
{
    outcome.request = request;
    // Paths are appended, so any already in the outcome stay.
    for (const UIObjectTarget& target : targets)
        outcome.paths << target.parsingName;
}

}  // namespace platform
