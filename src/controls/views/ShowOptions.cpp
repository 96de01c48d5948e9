#include "controls/views/ShowOptions.h"

#include "platform/namespace/ShellConstants.h"
#include "shell/ShellBrowser.h"
#include "shell/ShellFolders.h"

namespace controls {

using namespace shell;

namespace {

// Which of the desktop's special children the object is (0: none of them).
int desktopClassification(TShellBrowser& browser)
{
    if (browser.SpecialFolder() != SF_DESKTOP)
        return 0;
    PCItemIDList object = browser.ObjectAbsoluteIDList();
    for (const TZavShellFolder special : {SF_BITBUCKET, SF_NETHOOD, SF_NETWORK}) {
        PItemIDList list = SpecialFolderIDList(special);
        const bool same = list && IDListEqual(list, object);
        IDListFree(list);
        if (same)
            return special;
    }
    return 0;
}

}  // namespace

bool PassesShowOptions(TShellBrowser& browser, std::uint16_t options)
{
    const int classification = desktopClassification(browser);
    const bool hidden = browser.Attributes(platform::SFGAO_HIDDEN) & platform::SFGAO_HIDDEN;
    if (!(options & kShowHidden) && hidden)
        return false;
    if (!(options & kShowNethood) && (classification == SF_NETHOOD || classification == SF_NETWORK))
        return false;
    if (!(options & kShowRecycleBin)) {
        if (classification == SF_BITBUCKET)
            return false;
        // The recycler's folder on a volume: a text test, so any case. Only
        // hidden objects need their name read.
        if (hidden) {
            QString name = browser.ObjectName();
            if (name.isEmpty())
                name = browser.DisplayName(true);
            if (name.left(6).compare(QLatin1String("RECYCL"), Qt::CaseInsensitive) == 0)
                return false;
        }
    }
    return (options & kShowFiles) || browser.IsFolder();
}

}  // namespace controls
