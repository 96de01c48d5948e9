/*
 * A gtest fixture that starts the program services and swaps the error presenter and document
 * launcher for recorders, then builds a small record tree under program/VantrelFD in a temporary
 * folder. open builds and shows the window, then waits for its start-up. The static helpers read a
 * frame's path bar and drive its shell list: select picks rows by caption, enter opens a folder as
 * a double click does, and settle waits for the tree's delayed change report. TearDown destroys
 * the window before it puts back the presenter and launcher and stops the services.
 */
#include "WorkspaceFixture.h"

#include "PostedDelivery.h"
#include "widgets/VtLabel.h"
#include "widgets/VtLinkLabel.h"

#include <QFile>

namespace workspacetest {

void WorkspaceTest::SetUp()
{
    QString error;
    ASSERT_TRUE(m_services.start(&error)) << error.toStdString();
    // The presenter and launcher in effect before are saved, so that TearDown restores them.
    m_previousPresenter = framework::setErrorPresenter([this](const QString& text) { errors << text; });
    m_previousLauncher = platform::setDocumentLauncher(launcher);
    tree.createFile("program/VantrelFD/Order 1234/Notes.txt", "notes");
    // Sizes of 5, 1023 and 2048 bytes, so sorting by size gives a definite order.
    tree.createFile("program/VantrelFD/Order 1234/Small.txt", QByteArray(1023, 's'));
    tree.createFile("program/VantrelFD/Order 1234/Two.bin", QByteArray(2048, 't'));
    tree.createFile("program/VantrelFD/Order 1234/Drawings/Plan.txt", "plan");
    // Old is an empty folder, so Drawings holds one file and one folder.
    tree.createDir("program/VantrelFD/Order 1234/Drawings/Old");
    tree.createFile("program/VantrelFD/Marlo (3241)/Contacts.csv", "a,b");
    tree.createFile("program/VantrelFD/Estimate 1843/Estimate.txt", "1843");
    tree.createFile("program/VantrelFD/Store/Readme.txt", "store");
}

void WorkspaceTest::TearDown()
{
    // The window goes first, while the presenter, launcher and services are still in place for
    // anything it does while being destroyed.
    form.reset();
    platform::setDocumentLauncher(m_previousLauncher);
    framework::setErrorPresenter(m_previousPresenter);
    m_services.stop();
}

app::TForm3& WorkspaceTest::open()
{
    // No desktop folder is given, so the root is looked for under program only.
    form = std::make_unique<app::TForm3>(app::RootFolderSearch{tree("program"), QString()});
    form->show();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void and this one returns a reference.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return form->StartupDone(); }, 5000));
    return *form;
}

QStringList WorkspaceTest::pathBar(const app::TFDFrame& frame)
{
    // Only direct children count, sorted by x because findChildren gives creation order, not the
    // order on screen.
    QList<widgets::TVtLabel*> labels =
        frame.pathPanel->findChildren<widgets::TVtLabel*>(QString(), Qt::FindDirectChildrenOnly);
    std::sort(labels.begin(), labels.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    QStringList texts;
    for (widgets::TVtLabel* label : labels) {
        if (!label->isVisible())
            continue;
        // Links are checked before boldness, so a bold link shows only as "[...]".
        if (qobject_cast<widgets::TVtLinkLabel*>(label))
            texts << "[" + label->text() + "]";
        else if (label->font().bold())
            texts << "*" + label->text();
        else
            texts << label->text();
    }
    return texts;
}

controls::TZavShellListItem* WorkspaceTest::itemNamed(controls::TZavShellList& list, const QString& caption)
{
    // Linear search on captions: with a duplicate caption the first row wins, and nullptr means no
    // such row.
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->caption() == caption)
            return list.ShellItem(row);
    return nullptr;
}

void WorkspaceTest::select(controls::TZavShellList& list, const QStringList& captions)
{
    // Clears first, so the given captions replace the selection instead of adding to it.
    list.clearSelection();
    std::vector<framework::RowRange> rows;
    for (const QString& caption : captions) {
        controls::TZavShellListItem* it = itemNamed(list, caption);
        // A missing caption fails the test, but the captions that were found are still selected.
        EXPECT_TRUE(it) << caption.toStdString();
        if (it)
            rows.push_back({it->index(), it->index()});
    }
    list.selectRanges(rows);
}

void WorkspaceTest::enter(app::TFDFrame& frame, const QString& caption)
{
    select(*frame.ShellList, {caption});
    frame.ShellList->InvokeCommandOnSelected(QStringLiteral("default"));
    settle(frame);
}

void WorkspaceTest::settle(app::TFDFrame& frame)
{
    // The change timer is started from posted events and zero timers, and
    // its report starts more of them.
    EXPECT_TRUE(testenv::deliverTimers(0));
    // Waits up to 10 s for the report, then delivers once more for the zero timers the report
    // itself starts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.ShellTree->changePending(); }, 10000));
    EXPECT_TRUE(testenv::deliverTimers(0));
}

}  // namespace workspacetest
