/*
 * Implements the shell list fixture. SetUp starts the engine first and then builds a list whose
 * work sink only collects items into queued. TearDown takes the list and its queued work down
 * before the engine stops. The read-back helpers walk the rows in display order and match whole
 * captions.
 */
#include "ShellListFixture.h"

#include <QTest>

using namespace controls;
using namespace shell;

void ShellListTest::SetUp()
{
    ShellEngineTest::SetUp();
    list = std::make_unique<controls::TZavShellList>();
    // Nothing runs here, so a test decides whether and when each queued item runs.
    list->WorkSink = [this](work::WorkItemPtr item) { queued.push_back(std::move(item)); };
    list->resize(600, 400);
}

void ShellListTest::TearDown()
{
    // This is the reverse of SetUp's order, so the list and its work go away while the engine is
    // still running.
    list.reset();
    queued.clear();
    ShellEngineTest::TearDown();
}

controls::TZavShellList& ShellListTest::show(const QString& path)
{
    list->SetPath(path);
    list->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    return *list;
}

QStringList ShellListTest::captions() const
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out.append(list->item(row)->caption());
    return out;
}

QSet<QString> ShellListTest::captionSet() const
{
    const QStringList all = captions();
    return QSet<QString>(all.begin(), all.end());
}

QStringList ShellListTest::selectedCaptions() const
{
    QStringList out;
    for (framework::ListItem* item : list->selectedItems())
        out.append(item->caption());
    return out;
}

controls::TZavShellListItem* ShellListTest::itemNamed(const QString& caption) const
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->caption() == caption)
            return list->ShellItem(row);
    return nullptr;
}
