// An item stays the object it names while others come and go around it:
// what a click selects, what the selection's paths name, what Ctrl+C puts
// on the clipboard and what a drag carries follow the object, never the
// row it once had, in every presentation.
#include "ShellListFixture.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using namespace controls;

namespace {

std::string joined(const QStringList& names) { return names.join(QStringLiteral(" | ")).toStdString(); }

class ShellListIdentityTest : public ShellListTest {
protected:
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        ShellListTest::TearDown();
    }

    // A click on the item where the current presentation draws it, as a
    // user makes it.
    void click(const QString& caption, Qt::KeyboardModifiers modifiers = {})
    {
        TZavShellListItem* it = itemNamed(caption);
        ASSERT_TRUE(it) << caption.toStdString();
        QAbstractItemView* view = list->currentView();
        list->scrollTo(it);
        const QRect cell = view->visualRect(view->model()->index(it->index(), 0));
        ASSERT_FALSE(cell.isEmpty()) << caption.toStdString();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    // The local paths of the clipboard's uri-list.
    static QStringList clipboardPaths()
    {
        QStringList paths;
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data)
            return paths;
        for (const QByteArray& line : data->data(QString::fromLatin1(platform::kUriListMime)).split('\n')) {
            if (const QByteArray path = platform::localPathOfUri(line.trimmed()); !path.isEmpty())
                paths << platform::decodeFileName(path);
        }
        return paths;
    }
};

}  // namespace

TEST_F(ShellListIdentityTest, AClickAfterAnOutsideInsertSelectsTheObjectClicked)
{
    const struct {
        framework::ViewStyle style;
        const char* label;
    } styles[] = {{framework::ViewStyle::Icon, "icons"},
                  {framework::ViewStyle::SmallIcon, "small icons"},
                  {framework::ViewStyle::List, "list"},
                  {framework::ViewStyle::Report, "details"}};
    for (const auto& style : styles) {
        // A name that sorts before the selected one, and one after it.
        for (const char* made : {"External.txt", "Zeta.txt"}) {
            SCOPED_TRACE(std::string(style.label) + ", " + made);
            testenv::TempTree folder;
            for (const char* name : {"Alpha.txt", "Readme.txt", "Summary.txt"})
                folder.createFile(name, name);
            list->SetViewStyle(style.style);
            TZavShellList& l = show(folder.path());
            // As a panel's side column does: the selection's names and size
            // are read on every change of the selection, including the one
            // Qt reports while a row is being inserted.
            QStringList seen;
            const QMetaObject::Connection reader =
                QObject::connect(&l, &framework::ListView::selectionChanged, &l, [&] {
                    seen = l.SelectedFiles();
                    l.SelectedSize();
                });
            click("Readme.txt");
            ASSERT_EQ(joined(l.SelectedFiles()), "Readme.txt");

            folder.createFile(made, made);
            ASSERT_TRUE(QTest::qWaitFor([&] { return itemNamed(made) && !l.UpdatePending(); }, kTimeoutMs));
            EXPECT_EQ(joined(selectedCaptions()), "Readme.txt") << "the selection stays on its object";

            click(made);
            EXPECT_EQ(joined(seen), made);
            ASSERT_TRUE(l.SelectedItem());
            EXPECT_EQ(l.SelectedItem()->caption(), made);
            EXPECT_EQ(joined(l.SelectedPaths()), folder(made).toStdString());
            EXPECT_TRUE(l.InvokeCommandOnSelected(QStringLiteral("copy")));
            EXPECT_EQ(joined(clipboardPaths()), folder(made).toStdString());

            // Two items, the new one and the one selected before.
            click("Readme.txt", Qt::ControlModifier);
            QStringList both = l.SelectedPaths();
            both.sort();
            QStringList expected{folder(made), folder("Readme.txt")};
            expected.sort();
            EXPECT_EQ(joined(both), joined(expected));
            // A drag of the two carries those two.
            const std::unique_ptr<QMimeData> dragged = l.DragData();
            ASSERT_TRUE(dragged);
            QStringList carried;
            for (const QByteArray& path : platform::readTransferredFiles(*dragged).paths)
                carried << platform::decodeFileName(path);
            carried.sort();
            EXPECT_EQ(joined(carried), joined(expected));
            QObject::disconnect(reader);
        }
    }
}
