/*
 * Tests root-folder lookup and the main window. LocateRootFolder tries the program folder, then
 * the desktop, and fails with one message while leaving root set to the last candidate it tried.
 * The TForm3 tests check the window's geometry, captions, fonts and states against fixed values,
 * the single error shown and the empty window left when no root exists, and how FDHost divides its
 * width among panels. RunningServices and ShownErrors hold services and a recording error
 * presenter for one test, and inForm gives a widget's rectangle in the window's coordinates.
 */
#include "app/FileDeskForm3.h"
#include "app/ProgramServices.h"
#include "app/RecordFinder.h"
#include "app/RootFolder.h"
#include "framework/ErrorBox.h"
#include "framework/Exceptions.h"
#include "framework/ImageList.h"
#include "platform/posix/FileNameCodec.h"
#include "widgets/VtLabel.h"
#include "widgets/VtLinkLabel.h"
#include "widgets/VtPanel.h"
#include "widgets/VtTabStrip.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace app;

using namespace widgets;

namespace {

// The exception's message; the error shown to the user adds a full stop, as the empty-window test
// checks.
const QString kNotFound =
    QStringLiteral("Unable to locate VantrelFD folder on Desktop or in Application Path");

// The shell services the window's panels stand on, for one test.
class RunningServices {
public:
    RunningServices()
    {
        QString error;
        EXPECT_TRUE(m_services.start(&error)) << error.toStdString();
    }

private:
    app::ProgramServices m_services;
};

class ShownErrors {
public:
    ShownErrors()
    {
        // Shown errors are collected in texts for the test's lifetime; the destructor puts the
        // previous presenter back.
        m_previous = framework::setErrorPresenter([this](const QString& text) { texts << text; });
    }
    ~ShownErrors() { framework::setErrorPresenter(m_previous); }
    QStringList texts;

private:
    framework::ErrorPresenter m_previous;
};

QRect inForm(const QWidget* w, const QWidget* form)
{
    // mapTo gives the top-left corner in the window's coordinates; the size is taken as it is.
    return QRect(w->mapTo(form, QPoint(0, 0)), w->size());
}

}  // namespace

// The program folder, then the desktop; only a folder with exactly that name
// counts.
TEST(LocateRootFolder, TriesTheProgramFolderThenTheDesktop)
{
    testenv::TempTree tree;
    // program has no VantrelFD, both and desktop have one, lower has it only in lower case, and
    // file has a plain file of that name.
    const QString program = tree.createDir("program");
    const QString desktop = tree.createDir("desktop");
    const QString both = tree.createDir("both");
    tree.createDir("both/VantrelFD");
    tree.createDir("desktop/VantrelFD");
    tree.createDir("lower/vantrelfd");
    tree.createFile("file/VantrelFD", "not a folder");

    const struct {
        const char* name;
        QString programDir, desktopDir, expected;
    } cases[] = {
        {"program folder wins", both, desktop, both + "/VantrelFD"},
        {"desktop second", program, desktop, desktop + "/VantrelFD"},
        {"no program folder known", QString(), desktop, desktop + "/VantrelFD"},
    };
    for (const auto& c : cases) {
        QString root;
        EXPECT_NO_THROW(LocateRootFolder({c.programDir, c.desktopDir}, root)) << c.name;
        EXPECT_EQ(root, c.expected) << c.name;
    }

    const struct {
        const char* name;
        QString programDir, desktopDir, lastCandidate;
    } failures[] = {
        {"other case only", tree("lower"), program, program + "/VantrelFD"},
        {"a file of that name", tree("file"), tree("lower"), tree("lower") + "/VantrelFD"},
        {"no desktop", program, QString(), program + "/VantrelFD"},
    };
    // Each failure leaves root at the last candidate tried: for "other case only" the lower-case
    // folder does not match, program has none, and root ends as program + "/VantrelFD".
    for (const auto& f : failures) {
        QString root;
        try {
            LocateRootFolder({f.programDir, f.desktopDir}, root);
            // Reached only if nothing was thrown.
            ADD_FAILURE() << f.name << ": found " << root.toStdString();
        } catch (const framework::Exception& e) {
            EXPECT_EQ(e.message(), kNotFound) << f.name;
        }
        EXPECT_EQ(root, f.lastCandidate) << f.name;
    }
}

TEST(LocateRootFolder, KeepsNamesThatAreNotUtf8)
{
    testenv::TempTree tree;
    // The folder is made from raw bytes with mkdir, so its name never passes through a QString on
    // the way in.
    const QByteArray raw = QFile::encodeName(tree.path()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(raw.constData(), 0700), 0);
    ASSERT_EQ(::mkdir((raw + "/VantrelFD").constData(), 0700), 0);
    QString root;
    EXPECT_NO_THROW(LocateRootFolder({platform::decodeFileName(raw), QString()}, root));
    // Compared as bytes, so a name that changed its bytes through decoding and encoding would
    // fail.
    EXPECT_EQ(platform::encodeFileName(root), raw + "/VantrelFD");
}

TEST(TForm3, FollowsTheLayoutTableToThePixel)
{
    testenv::TempTree tree;
    tree.createDir("program/VantrelFD/Order 1234");
    RunningServices services;
    ShownErrors shown;
    TForm3 form({tree("program"), QString()});
    form.show();

    EXPECT_TRUE(shown.texts.isEmpty());
    EXPECT_EQ(form.RootFolder, tree("program/VantrelFD"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Form3"));
    // Traces of the table below: Panel2 0..153 and FDHost 153..941; Panel4 begins at 0 + 1 bevel +
    // 5 spacing = 6 (and at 65 + 6 = 71) and is 153 − 2·6 = 141 wide; Label4 at 6 + 2 bevel + 5 =
    // 13, 141 − 2·7 = 127 wide.
    EXPECT_EQ(form.size(), QSize(941, 665));

    // Panel2: flat bevel (1) and inner spacing 5; its boxes have tiled
    // bevels (2) and inner spacing 5 left and right.
    const struct {
        const char* name;
        const QWidget* widget;
        QRect expected;
    } boxes[] = {
        {"Panel1", form.Panel1, {0, 0, 941, 65}},
        {"TabControl1", form.TabControl1, {0, 40, 941, 25}},
        {"Panel2", form.Panel2, {0, 65, 153, 600}},
        {"FDHost", form.FDHost, {153, 65, 788, 600}},
        {"Panel4", form.Panel4, {6, 71, 141, 131}},
        {"Label4", form.Label4, {13, 73, 127, 25}},
        {"Panel6", form.Panel6, {6, 202, 141, 162}},
        {"Label1", form.Label1, {13, 204, 127, 18}},
        // The "Open record…" field, 2 pixels below the title and 3 above
        // the links' caption: the box grew by its height and margins.
        {"RecordFinderField", form.RecordFinderField, {13, 224, 127, 21}},
        {"Label12", form.Label12, {13, 248, 127, 19}},
        {"linkOpenOrder", form.linkOpenOrder, {13, 267, 127, 19}},
        {"linkOpenCompany", form.linkOpenCompany, {13, 286, 127, 19}},
        {"linkOpenEstimate", form.linkOpenEstimate, {13, 305, 127, 19}},
        {"linkOpenStore", form.linkOpenStore, {13, 324, 127, 19}},
        {"Panel5", form.Panel5, {6, 364, 141, 295}},
        {"Label2", form.Label2, {13, 366, 127, 25}},
    };
    // The boxes chain downwards: Panel6 starts at 71 + 131 = 202, the field at 204 + 18 + 2 = 224,
    // Label12 at 224 + 21 + 3 = 248, and Panel5 at 202 + 162 = 364.
    for (const auto& b : boxes)
        EXPECT_EQ(inForm(b.widget, &form), b.expected) << b.name;

    // Auto-sized labels, one below the other in the table's order, with
    // their margins (actions 2 above and 1 below, info labels 2 and 2).
    auto expectStack = [&](QList<TVtLabel*> labels, int top, int above, int below) {
        int y = top;
        for (TVtLabel* label : labels) {
            const QRect r = inForm(label, &form);
            y += above;
            EXPECT_EQ(r.y(), y) << label->text().toStdString();
            // A wrapping label gets its height at the 127-pixel column width; others fall back to
            // sizeHint.
            EXPECT_EQ(r.height(), label->heightForWidth(127) > 0 ? label->heightForWidth(127)
                                                                 : label->sizeHint().height());
            y += r.height() + below;
        }
        return y;
    };
    // Starts at 98, the bottom of Label4 (73 + 25).
    expectStack({form.lblActionOpen, form.lblActionEdit, form.lblActionAdd, form.lblActionDelete,
                 form.lblActionCopy, form.lblActionPaste},
                98, 2, 1);
    // Starts at 391, the bottom of Label2 (366 + 25).
    const int infoEnd = expectStack({form.lblSelectedPath, form.lblSelectedFile, form.lblSelectedSize},
                                    391, 2, 2);
    // Label6 sits right at infoEnd, which already includes the last info label's 2-pixel gap
    // below.
    EXPECT_EQ(inForm(form.Label6, &form), QRect(13, infoEnd, 127, 19));
}

TEST(TForm3, StartsWithTheDesignedCaptionsStatesAndFonts)
{
    testenv::TempTree tree;
    tree.createDir("program/VantrelFD/Order 1234");
    RunningServices services;
    // Never shown: only the state after construction is checked.
    TForm3 form({tree("program"), QString()});

    EXPECT_EQ(form.TabControl1->count(), 7);
    EXPECT_EQ(form.TabControl1->tabText(form.TabControl1->currentIndex()), QStringLiteral("Documents"));
    EXPECT_EQ(form.font().pixelSize(), 11);

    const struct {
        TVtLabel* label;
        const char* caption;
        bool enabled;
    } actions[] = {
        {form.lblActionOpen, "Open (Read-Only)", false}, {form.lblActionEdit, "Edit", false},
        {form.lblActionAdd, "Add ...", true},           {form.lblActionDelete, "Delete", false},
        {form.lblActionCopy, "Copy", false},            {form.lblActionPaste, "Paste", false},
    };
    for (const auto& a : actions) {
        EXPECT_EQ(a.label->text(), QString::fromUtf8(a.caption));
        EXPECT_EQ(a.label->isEnabled(), a.enabled) << a.caption;
        EXPECT_EQ(a.label->fontColor(), QColor(0, 0, 0x80)) << a.caption;
    }
    for (TVtLabel* info : {form.lblSelectedPath, form.lblSelectedFile, form.lblSelectedSize, form.Label6}) {
        EXPECT_EQ(info->font().pixelSize(), 9);
        EXPECT_TRUE(info->wordWrap());
    }
    EXPECT_EQ(form.lblSelectedSize->text(), QStringLiteral("Size: "));
    EXPECT_EQ(form.linkOpenEstimate->text(), QStringLiteral("Converted Estimate 1842"));
    EXPECT_TRUE(form.Label4->font().bold());
    ASSERT_EQ(form.ToolbarImages->count(), 2);
    EXPECT_EQ(form.ToolbarImages->pixmap(0).size(), QSize(16, 16));
}

TEST(TForm3, WithoutARootFolderShowsOneErrorAndAnEmptyWindow)
{
    testenv::TempTree tree;
    tree.createDir("program");
    tree.createDir("desktop");
    RunningServices services;
    ShownErrors shown;
    TForm3 form({tree("program"), tree("desktop")});
    form.show();

    // Exactly one error, the message with a full stop appended.
    EXPECT_EQ(shown.texts, QStringList{kNotFound + "."});
    // RootFolder keeps the last candidate tried even though it does not exist.
    EXPECT_EQ(form.RootFolder, tree("desktop/VantrelFD"));
    ASSERT_TRUE(form.Panels);
    EXPECT_TRUE(form.Panels->isEmpty());
    // No panel widgets of any kind are left in FDHost.
    EXPECT_TRUE(form.FDHost->findChildren<QWidget*>().isEmpty());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.lblSelectedPath->text(), QStringLiteral("Path: "));
}

// Equal widths over FDHost, the last panel taking the remainder, in order.
TEST(TForm3, LaysOutPanelsSideBySideWithEqualWidths)
{
    testenv::TempTree tree;
    tree.createDir("program/VantrelFD/Order 1234");
    RunningServices services;
    TForm3 form({tree("program"), QString()});
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.StartupDone(); }, 5000));
    // The start-up panel, then two more.
    QList<QWidget*> panels{form.Panels->value(0)};
    ASSERT_TRUE(panels[0]);
    for (int i = 0; i < 2; ++i) {
        // Each new panel is left-aligned and placed at position 999, after the existing ones, and
        // LayoutPanels runs after each append.
        auto* panel = new TVtPanel(form.FDHost);
        panel->setAlign(framework::Align::Left);
        form.FDHost->alignLayout()->setPosition(panel, 999);
        form.Panels->append(panel);
        panels.append(panel);
        form.LayoutPanels();
    }
    // 788 / 3 = 262 with 2 left over, so the first two get 262 and the last 788 − 524 = 264.
    EXPECT_EQ(panels[0]->geometry(), QRect(0, 0, 262, 600));
    EXPECT_EQ(panels[1]->geometry(), QRect(262, 0, 262, 600));
    EXPECT_EQ(panels[2]->geometry(), QRect(524, 0, 264, 600));

    form.resize(941 + 100, 665);
    // 100 pixels wider makes FDHost 888, which divides evenly into 296, so the last panel starts
    // at 592.
    EXPECT_EQ(panels[2]->geometry(), QRect(592, 0, 296, 600));
}
