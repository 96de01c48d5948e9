/*
 * Checks the shell's special-folder helpers against the private test home. SpecialFolderPath turns
 * a folder value into a path, and SpecialFolderOf turns an identifier list back into a folder
 * value. The engine's state fields are filled at start-up and cleared by DoneShellEngine. Every
 * test runs inside ShellEngineTest, which loads and starts the engine before the test and stops it
 * after. The lifecycle test stops the engine itself, so it restarts it before leaving.
 */
#include "ShellEngineTest.h"
#include "TestEnvironment.h"

#include "platform/namespace/ItemPayload.h"
#include "shell/ShellEngine.h"
#include "shell/ShellFolders.h"
#include "shell/ShellState.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace shell;

namespace {

// Adds nothing to ShellEngineTest; it only gives these tests a group name of their own.
class SpecialFolders : public ShellEngineTest {};

}  // namespace

TEST_F(SpecialFolders, PathsOfTheXdgFolders)
{
    const QString home = testenv::home();
    // Rows with an empty path are folder values that answer no file-system location, SF_INVALID
    // among them.
    const struct {
        TZavShellFolder value;
        QString path;
    } table[] = {
        {SF_DESKTOPDIRECTORY, home + "/Desktop"}, {SF_PERSONAL, home + "/Documents"},
        {SF_MYPICTURES, home + "/Pictures"},       {SF_MY_MUSIC, home + "/Music"},
        {SF_MY_VIDEOS, home + "/Videos"},          {SF_TEMPLATES, home + "/Templates"},
        {SF_COMMON_DOCUMENTS, home + "/Public"},   {SF_PROFILE, home},
        {SF_APPDATA, home + "/.config"},           {SF_LOCAL_APPDATA, home + "/.local/share"},
        {SF_CONTROLS, {}},                         {SF_PRINTERS, {}},
        {SF_LIBRARIES, {}},                        {SF_DRIVES, {}},
        {SF_BITBUCKET, {}},                        {SF_INVALID, {}},
    };
    // Streaming row.value names the failing folder value, which a loop over a table would
    // otherwise hide.
    for (const auto& row : table)
        EXPECT_EQ(SpecialFolderPath(row.value), row.path) << row.value;
    // The x86 rows have no folder of their own and fall back to their siblings.
    EXPECT_EQ(SpecialFolderPath(SF_PROGRAM_FILESX86), SpecialFolderPath(SF_PROGRAM_FILES));
    // Without this check, two empty paths would also satisfy the x86 comparison above.
    EXPECT_FALSE(SpecialFolderPath(SF_PROGRAM_FILES).isEmpty());
    // Only the low seven bits count.
    EXPECT_EQ(SpecialFolderPath(SF_PERSONAL | 0x80), SpecialFolderPath(SF_PERSONAL));
}

TEST_F(SpecialFolders, SpecialFolderOfFindsTheFirstMatch)
{
    EXPECT_EQ(SpecialFolderOf(DesktopIDList), SF_DESKTOP);

    PItemIDList computer = SpecialFolderIDList(SF_FILESYSTEMFOLDER);  // asks yield Computer
    EXPECT_EQ(SpecialFolderOf(computer), SF_DRIVES);
    PItemIDList documents = IDListFromPath(testenv::home() + "/Documents");
    EXPECT_EQ(SpecialFolderOf(documents), SF_PERSONAL);
    // With a search list that lacks SF_PERSONAL nothing matches, so the plain SF_FILESYSTEMFOLDER
    // comes back; a list holding SF_PERSONAL finds it again.
    EXPECT_EQ(SpecialFolderOf(documents, {SF_MYPICTURES, SF_MY_MUSIC}), SF_FILESYSTEMFOLDER);
    EXPECT_EQ(SpecialFolderOf(documents, {SF_PERSONAL}), SF_PERSONAL);

    // Home reached by its path is the profile, although its list differs.
    PItemIDList homeByPath = IDListFromPath(testenv::home());
    EXPECT_EQ(platform::itemKind(homeByPath), platform::ItemKind::Computer);
    EXPECT_EQ(SpecialFolderOf(homeByPath), SF_PROFILE);

    testenv::TempTree tree;
    PItemIDList plain = IDListFromPath(tree.path());
    EXPECT_EQ(SpecialFolderOf(plain), SF_FILESYSTEMFOLDER);
    // Only the lists made in this test are freed; DesktopIDList belongs to the engine.
    for (PItemIDList list : {computer, documents, homeByPath, plain})
        IDListFree(list);
}

TEST_F(SpecialFolders, EngineStateLifecycle)
{
    ASSERT_TRUE(DesktopFolder);
    // Desktop and Controls keep no list of their own in the table, while Documents does;
    // NetworkIDList is the same pointer as the SF_NETWORK entry.
    EXPECT_EQ(SpecialFolderIDLists[SF_DESKTOP], nullptr);
    EXPECT_EQ(SpecialFolderIDLists[SF_CONTROLS], nullptr);
    EXPECT_NE(SpecialFolderIDLists[SF_PERSONAL], nullptr);
    EXPECT_EQ(NetworkIDList, SpecialFolderIDLists[SF_NETWORK]);
    EXPECT_TRUE(IsXPOrLater && IsVistaOrLater && IsWin7OrLater);
    EXPECT_EQ(SystemDriveRoot, "/");
    EXPECT_EQ(InFolderText, "In Folder");
    EXPECT_EQ(NewFolderText, "New Folder");
    EXPECT_TRUE(LongPathPrefix.isEmpty());
    EXPECT_FALSE(ShellMenuText(33580).isEmpty());
    EXPECT_TRUE(ThumbnailLock);

    // Shutdown nulls the table and the lists, and clears DesktopFolder and ThumbnailLock, as the
    // checks below show.
    DoneShellEngine();
    EXPECT_FALSE(DesktopFolder);
    EXPECT_EQ(SpecialFolderIDLists[SF_PERSONAL], nullptr);
    EXPECT_EQ(NetworkIDList, nullptr);
    EXPECT_FALSE(ThumbnailLock);
    // Helpers still answer before start-up and after shutdown.
    PItemIDList documents = IDListFromPath(testenv::home() + "/Documents");
    EXPECT_EQ(SpecialFolderOf(documents), SF_PERSONAL);
    IDListFree(documents);
    InitShellEngine();  // for TearDown
}
