/*
 * Tests the shell folder combo box. Fill lays out entries from the desktop down to the selected
 * folder, each with its indent. The combo drives, and follows, a linked list or tree control; a
 * volume arriving refills it; closing its drop-down is reported as a choice or a cancel; and the
 * drop-down shows as many rows as fit. Each test gets a fresh combo over a temporary tree holding
 * Docs/Sub.
 */
#include "dialog/common/VtIdListArray.h"
#include "dialog/combo/VtShellCombo.h"
#include "dialog/list/VtShellList.h"
#include "dialog/tree/VtShellTree.h"
#include "platform/changes/ChangeService.h"
#include "DialogFixture.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace dialog;

namespace {

class ComboTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        sub = tree.createDir(QStringLiteral("Docs/Sub"));
        combo = std::make_unique<TVtShellCombo>();
    }
    void TearDown() override
    {
        // The combo goes before the base teardown, so it is destroyed while the engine set up
        // around the test still runs.
        combo.reset();
        DialogTest::TearDown();
    }
    // The first entry from `from` on that shows the folder (the home
    // folder is also the desktop's Home entry).
    int entryOf(PCItemIDList list, int from = 0) const
    {
        // Starting at `from` lets a caller skip an earlier entry for the same folder; -1 means
        // none matches.
        for (int i = from; i < combo->EntryCount(); ++i)
            if (CompareIdLists(combo->Entry(i)->AbsIdList.get(), list) == 0)
                return i;
        return -1;
    }

    QString sub;
    std::unique_ptr<TVtShellCombo> combo;
};

}  // namespace

TEST_F(ComboTest, EntriesRunFromTheDesktopDownTheChain)
{
    EXPECT_EQ(combo->Options(), kDefaultShellComboOptions);
    EXPECT_EQ(combo->ItemIndent(), 12);
    const auto target = listOf(sub);
    combo->SelectedFolder().SetIdList(target.get());
    combo->Fill();
    // Levels are counted from the top of the chain: the folder at level L is Ancestor(depth - 1 -
    // L) and gets indent L + 1. So the volume (level 1) has indent 2, and the selected folder
    // (level depth - 1) has indent depth.
    TVtIdListArray levels(target.get());
    const int depth = levels.Count();

    // The desktop, its children, the volumes under Computer.
    EXPECT_EQ(combo->Entry(0)->Indent, 0);
    EXPECT_EQ(combo->EntryText(0), QStringLiteral("Desktop"));
    platform::IdListPtr computer(SpecialFolderLocation(kComputerFolderNumber));
    const int computerEntry = entryOf(computer.get());
    ASSERT_GE(computerEntry, 1);
    EXPECT_EQ(combo->Entry(computerEntry)->Indent, 1);
    const int volume = entryOf(levels.Ancestor(depth - 2));
    ASSERT_GT(volume, computerEntry);
    EXPECT_EQ(combo->Entry(volume)->Indent, 2);

    // Then one entry per level below the volume, the last selected.
    for (int level = 2; level < depth; ++level) {
        platform::IdListPtr list(shell::IDListClone(levels.Ancestor(depth - 1 - level)));
        // The search starts after the volume entry, so a folder also listed higher up is matched
        // at its place in the chain.
        const int entry = entryOf(list.get(), volume + 1);
        ASSERT_GE(entry, 0) << level;
        EXPECT_EQ(combo->Entry(entry)->Indent, level + 1);
    }
    EXPECT_EQ(combo->currentIndex(), entryOf(target.get(), volume + 1));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Sub"));
    EXPECT_EQ(combo->Entry(combo->currentIndex())->Indent, depth);
    const int docs = entryOf(listOf(tree(QStringLiteral("Docs"))).get(), volume + 1);
    // Docs is the entry just above the selected Sub.
    EXPECT_EQ(docs, combo->currentIndex() - 1);

    // Siblings off the chain wait to be drawn for their names.
    int unresolved = 0;
    for (int i = 0; i < combo->EntryCount(); ++i)
        unresolved += !combo->Entry(i)->Resolved;
    // At least one entry still has no resolved name after Fill.
    EXPECT_GT(unresolved, 0);
    EXPECT_EQ(combo->EntryText(docs), QStringLiteral("Docs"));
}

TEST_F(ComboTest, GoUpAndChoosingMoveTheLinkedControls)
{
    auto list = std::make_unique<TVtShellList>();
    // Linking the list makes the list report the combo as its own, and the list then shows
    // whatever folder the combo selects.
    combo->SetShellList(list.get());
    EXPECT_EQ(list->ShellCombo(), combo.get());
    combo->SelectedFolder().SetPath(sub);
    EXPECT_EQ(list->FolderPath(), sub);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Sub"));
    combo->GoUp(1);
    EXPECT_EQ(combo->SelectedFolder().Path(), tree(QStringLiteral("Docs")));
    EXPECT_EQ(list->FolderPath(), tree(QStringLiteral("Docs")));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Docs"));

    // The list going up moves the combo.
    list->SelectAncestor(1);
    EXPECT_EQ(combo->SelectedFolder().Path(), tree.path());

    // Activating entry 0 chooses the desktop, whose id list is null; going up from the desktop
    // leaves entry 0 selected.
    emit combo->activated(0);
    EXPECT_EQ(combo->SelectedFolder().IdList(), nullptr);
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->GoUp(1);
    EXPECT_EQ(combo->currentIndex(), 0);

    // A tree is not linked while a list is.
    TVtShellTree shellTree;
    // SetShellTree is ignored while a list is linked; once the list is unlinked, the tree links.
    combo->SetShellTree(&shellTree);
    EXPECT_EQ(combo->ShellTree(), nullptr);
    combo->SetShellList(nullptr);
    combo->SetShellTree(&shellTree);
    EXPECT_EQ(combo->ShellTree(), &shellTree);
    shellTree.BaseFolder().SetPath(tree.path());
    shellTree.SelectIdList(listOf(sub).get());
    EXPECT_EQ(combo->SelectedFolder().Path(), sub);
    // Unlinked before the local tree is destroyed, because the combo holds its address.
    combo->SetShellTree(nullptr);
}

TEST_F(ComboTest, AVolumeArrivingRefillsTheEntries)
{
    const auto target = listOf(sub);
    combo->SelectedFolder().SetIdList(target.get());
    combo->Fill();
    // Entry 0's text is filled in before it is compared.
    combo->ResolveEntry(0);
    ASSERT_EQ(combo->itemText(0), QStringLiteral("Desktop"));
    // A stale text shows whether the entries were made again.
    combo->setItemText(0, QStringLiteral("stale"));
    platform::announceChange(platform::shcne::DRIVEADD, QStringLiteral("/media/usb"));
    // The change report arrives through the event loop, so the test waits until the combo has
    // counted one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->VolumeChangesHeard() > 0; }, kTimeoutMs));
    combo->ResolveEntry(0);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Desktop"));
    EXPECT_GE(entryOf(target.get()), 0) << "the chain to the selected folder is kept";
}

TEST_F(ComboTest, ClosingTheListWithoutAChoiceIsReported)
{
    combo->SelectedFolder().SetIdList(listOf(sub).get());
    combo->Fill();
    combo->show();
    int cancels = 0, choices = 0;
    combo->OnSelEndCancel = [&](TVtCustomShellCombo*) { ++cancels; };
    combo->OnSelEndOk = [&](TVtCustomShellCombo*) { ++choices; };
    // Called through QComboBox, where showPopup is public; the function is virtual, so any
    // override the combo has still runs.
    static_cast<QComboBox*>(combo.get())->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }, kTimeoutMs));
    static_cast<QComboBox*>(combo.get())->hidePopup();
    // Hiding without a choice reports exactly one cancel, through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancels == 1; }, kTimeoutMs));

    static_cast<QComboBox*>(combo.get())->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }, kTimeoutMs));
    static_cast<QComboBox*>(combo.get())->hidePopup();
    emit combo->activated(0);
    // A cancel would come from a zero timer the closing started; one started
    // after it fires later.
    bool markerFired = false;
    // Zero timers fire in the order they were started. Once this marker fires, any cancel timer
    // started by the hidePopup above has fired too.
    QTimer::singleShot(0, combo.get(), [&] { markerFired = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return markerFired; }, kTimeoutMs));
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(cancels, 1) << "a choice is no cancel";
}

TEST_F(ComboTest, TheDropDownListFillsTheRoomBelowTheBox)
{
    combo->SelectedFolder().SetIdList(listOf(sub).get());
    combo->Fill();
    combo->show();
    combo->move(0, 0);
    ASSERT_TRUE(combo->screen());
    // The room below is the pixels from the box's bottom edge to the bottom of the screen.
    const int roomBelow = combo->screen()->geometry().bottom() - combo->mapToGlobal(QPoint(0, combo->height())).y();
    const int rowHeight = combo->view()->sizeHintForRow(0);
    ASSERT_GT(rowHeight, 0);
    static_cast<QComboBox*>(combo.get())->showPopup();
    // The row count is (room below - 1) / row height: with 701 pixels below and 20-pixel rows,
    // (701 - 1) / 20 = 35 rows.
    EXPECT_EQ(combo->maxVisibleItems(), (roomBelow - 1) / rowHeight);
    static_cast<QComboBox*>(combo.get())->hidePopup();

    // With the automatic count off, showPopup keeps the count set by setMaxVisibleItems.
    combo->SetAutoDropDownCount(false);
    combo->setMaxVisibleItems(8);
    static_cast<QComboBox*>(combo.get())->showPopup();
    EXPECT_EQ(combo->maxVisibleItems(), 8) << "the set count stays without the automatic one";
    static_cast<QComboBox*>(combo.get())->hidePopup();
}
