// The link hub: news reach every other registered control once, in
// registration order, and nobody keeps a pointer to a control or hub that is
// gone.
#include "controls/selection/SelectionList.h"
#include "controls/hub/ShellLink.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace controls;

using namespace shell;

namespace {

using Log = std::vector<std::string>;

// A linkable control that writes what it is told into a shared log.
class Probe : public QObject, public IZavShellControl {
public:
    // The log is held by reference, so it must outlive the probe, as each test's local Log does.
    Probe(std::string name, Log& log) : m_name(std::move(name)), m_log(log), m_slot(this) {}
    // Only a null link with noteUnlink set is logged, so the hub-destruction test sees unlinks
    // while ordinary linking stays silent. Either way the link is stored in the slot, which
    // ShellLink reads back.
    void SetShellLink(TZavShellLink* link) override
    {
        if (noteUnlink && !link)
            note("unlinked");
        m_slot.Set(link);
    }
    TZavShellLink* ShellLink() const override { return m_slot.Get(); }
    // The entry is logged before onFolder runs, so a callback that throws or destroys another
    // probe still leaves this probe's entry in the log.
    void FolderChanged(PCItemIDList folder) override
    {
        note("folder", folder);
        if (onFolder)
            onFolder();
    }
    // A null item logs no-selection. The folder argument is passed on but never reaches the log.
    void SelectionChanged(PCItemIDList folder, PCItemIDList item) override
    {
        note(item ? "selection" : "no-selection", folder);
    }
    void SelectAllItems() override { note("all"); }
    void FullRefresh() override { note("full"); }
    void IncrementalRefresh() override { note("incremental"); }
    bool GoUp() override { return false; }

    std::function<void()> onFolder;
    // Set on every note: it is true only when the probe had a hub and that hub was enabled at that
    // moment. It starts true, so a probe that was never told anything reads as enabled.
    bool hubWasEnabled = true;
    bool noteUnlink = false;

private:
    // Each entry is "name:event", for example "list:folder". The unnamed folder parameter is
    // ignored.
    void note(const char* what, PCItemIDList = nullptr)
    {
        hubWasEnabled = ShellLink() && ShellLink()->Enabled();
        m_log.push_back(m_name + ":" + what);
    }
    std::string m_name;
    Log& m_log;
    TZavShellLinkSlot m_slot;
};

// Owns a list from IDListAlloc(2) and frees it when the scope ends, so the folder stays valid for
// every notify call in a test.
struct IdList {
    IdList() : list(IDListAlloc(2)) {}
    ~IdList() { IDListFree(list); }
    PItemIDList list;
};

}  // namespace

TEST(ShellLink, NewsReachEveryOtherControlInOrder)
{
    Log log;
    TZavShellLink hub;
    Probe tree("tree", log), list("list", log), image("image", log);
    // list is linked twice, yet the count is 3, so linking to the same hub again adds no entry.
    for (Probe* p : {&tree, &list, &image, &list})
        p->SetShellLink(&hub);
    EXPECT_EQ(hub.ControlCount(), 3);
    int changes = 0;
    hub.OnChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &hub);
        ++changes;
    };
    IdList folder;

    // Each notify call skips its sender and keeps registration order. Tree's folder change reaches
    // list, then image. The null sender of the full refresh reaches all three. Only the folder
    // change fires OnChange, hence the count of 1.
    hub.NotifyFolderChanged(&tree, folder.list);
    hub.NotifySelectionChanged(&list, folder.list, folder.list);
    hub.NotifySelectionChanged(&list, nullptr, nullptr);
    hub.NotifySelectAll(&tree);
    hub.NotifyFullRefresh(nullptr);
    hub.NotifyIncrementalRefresh(&image);
    EXPECT_EQ(log, (Log{"list:folder", "image:folder", "tree:selection", "image:selection",
                        "tree:no-selection", "image:no-selection", "list:all", "image:all", "tree:full",
                        "list:full", "image:full", "tree:incremental", "list:incremental"}));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(hub.Enabled());

    log.clear();
    // While disabled, the hub passes nothing on and OnChange stays at 1.
    hub.SetEnabled(false);
    hub.NotifyFolderChanged(&tree, folder.list);
    hub.NotifyFullRefresh(nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(hub.Version(), "TZavShellLink V7.3.0.579");
    EXPECT_TRUE(hub.ParentFolderAllowed());
    ASSERT_NE(hub.SelectionList(), nullptr);
}

TEST(ShellLink, AReceiverThatReportsAFolderChangeDoesNotEchoAndErrorsRestoreTheHub)
{
    Log log;
    TZavShellLink hub;
    Probe tree("tree", log), list("list", log);
    tree.SetShellLink(&hub);
    list.SetShellLink(&hub);
    IdList folder;
    // The list reacts by reporting its own folder change, as a real list does.
    list.onFolder = [&] { hub.NotifyFolderChanged(&list, folder.list); };
    int changes = 0;
    hub.OnChange = [&](QObject*) { ++changes; };
    // While list handles the news, the hub is disabled (hubWasEnabled ends false). So list's own
    // report reaches nobody, tree included, and OnChange fires once.
    hub.NotifyFolderChanged(&tree, folder.list);
    EXPECT_EQ(log, (Log{"list:folder"}));
    EXPECT_FALSE(list.hubWasEnabled);
    EXPECT_EQ(changes, 1);

    list.onFolder = [] { throw std::runtime_error("no such folder"); };
    // The exception passes through NotifyFolderChanged, yet the hub ends enabled. The failed
    // change adds no OnChange.
    EXPECT_THROW(hub.NotifyFolderChanged(&tree, folder.list), std::runtime_error);
    EXPECT_TRUE(hub.Enabled());
    EXPECT_EQ(changes, 1);
}

TEST(ShellLink, EitherSideMayGoFirst)
{
    Log log;
    IdList folder;
    {
        auto hub = std::make_unique<TZavShellLink>();
        auto list = std::make_unique<Probe>("list", log);
        Probe tree("tree", log);
        list->SetShellLink(hub.get());
        tree.SetShellLink(hub.get());
        // After the destroyed probe leaves, tree is the only control, and its own folder change
        // has nobody to reach.
        list.reset();  // unregisters itself
        EXPECT_EQ(hub->ControlCount(), 1);
        hub->NotifyFolderChanged(&tree, folder.list);
        EXPECT_TRUE(log.empty());
        // Tree outlives the hub, so the hub must clear tree's link when it is destroyed.
        hub.reset();  // the tree is told it has no hub
        EXPECT_EQ(tree.ShellLink(), nullptr);
    }
    {
        // A control moved to another hub leaves the first.
        TZavShellLink first, second;
        Probe list("list", log), tree("tree", log);
        list.SetShellLink(&first);
        tree.SetShellLink(&first);
        list.SetShellLink(&second);
        EXPECT_FALSE(first.IsRegistered(&list));
        EXPECT_TRUE(second.IsRegistered(&list));
        first.NotifyFullRefresh(nullptr);
        EXPECT_EQ(log, (Log{"tree:full"}));
    }
    {
        // A control destroyed while the hub tells another is skipped.
        log.clear();
        TZavShellLink hub;
        Probe tree("tree", log);
        auto list = std::make_unique<Probe>("list", log);
        auto image = std::make_unique<Probe>("image", log);
        tree.SetShellLink(&hub);
        list->SetShellLink(&hub);
        image->SetShellLink(&hub);
        // Image is destroyed in the middle of the notification and is skipped, not called.
        list->onFolder = [&] { image.reset(); };
        hub.NotifyFolderChanged(&tree, folder.list);
        EXPECT_EQ(log, (Log{"list:folder"}));
    }
}

TEST(ShellLink, ADestroyedHubUnlinksItsControlsFromTheLastToTheFirst)
{
    Log log;
    Probe tree("tree", log), list("list", log), image("image", log), gone("gone", log);
    {
        TZavShellLink hub;
        for (Probe* p : {&tree, &list, &gone, &image}) {
            p->noteUnlink = true;
            p->SetShellLink(&hub);
        }
        // Gone unlinks before the hub dies; the log.clear after it drops the "gone:unlinked"
        // entry.
        gone.SetShellLink(nullptr);
        log.clear();
    }
    // The hub unlinks its controls in reverse registration order. Gone is not among them because
    // it had already left.
    EXPECT_EQ(log, (Log{"image:unlinked", "list:unlinked", "tree:unlinked"}));
    for (Probe* p : {&tree, &list, &image})
        EXPECT_EQ(p->ShellLink(), nullptr);
}
