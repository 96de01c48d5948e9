#include "controls/list/ShellList.h"

#include "framework/ErrorBox.h"
#include "shell/ShellBrowser.h"

#include <QCursor>

namespace controls {

namespace {

// Reads an object's tip with a browser of its own, on the thread of the
// object's volume.
class InfoTipWorkItem : public work::TBasicWorkItem {
public:
    explicit InfoTipWorkItem(shell::PItemIDList absolute) : m_list(absolute) {}
    ~InfoTipWorkItem() override { shell::IDListFree(m_list); }

    void Run() override
    {
        if (Cancelled())
            return;
        shell::TShellBrowser browser;
        browser.SetAbsoluteIDList(m_list);
        m_text = browser.InfoTip(true);
    }
    const QString& Text() const { return m_text; }

private:
    shell::PItemIDList m_list;
    QString m_text;
};

}  // namespace

QString TZavShellList::ItemHint(framework::ListItem& item)
{
    if (!m_showHint)
        return {};
    auto& it = static_cast<TZavShellListItem&>(item);
    if (it.IsParentFolderItem())
        return FinishHint(it, Path());
    if (m_slowFolder) {
        // Reading the tip may stat or list the object: a server that does
        // not answer must not hold the window.
        QueueHint(it);
        return {};
    }
    m_hintItem = {};
    BindShownFolder();
    PositionBrowser(it);
    return FinishHint(it, Browser()->InfoTip(false));
}

QString TZavShellList::FinishHint(TZavShellListItem& item, QString text)
{
    // The tip is left as the shell gives it: a '?' here is part of a name
    // (no stand-in for a character the tip could not show), and taking it
    // out would name a file that is not there.
    if (OnInfoTip)
        OnInfoTip(this, item, text);
    return text;
}

void TZavShellList::QueueHint(TZavShellListItem& item)
{
    if (m_hintItem.item() == &item)
        return;  // already being read
    shell::PCItemIDList absolute = item.AbsoluteIdList();
    if (!absolute)
        return;
    m_hintItem = itemRef(&item);
    auto work = std::make_shared<InfoTipWorkItem>(shell::IDListClone(absolute));
    work->SetTag(&item);
    work->SetGroupTag(this);
    work->SetOnFinished([this, ref = m_hintItem](work::TBasicWorkItem& done) {
        if (done.Cancelled())
            return;
        framework::guarded([&] {
            framework::ListItem* target = ref.item();
            if (!target || m_hintItem.item() != target)
                return;
            m_hintItem = {};
            // The mouse may have moved on while the worker read.
            if (itemAt(mapFromGlobal(QCursor::pos())) != target)
                return;
            auto& it = static_cast<TZavShellListItem&>(*target);
            showItemTip(target, FinishHint(it, static_cast<InfoTipWorkItem&>(done).Text()));
        });
    });
    QueueWork(std::move(work), &item);
}

}  // namespace controls
