// "Open With" > "Other Application…": the chooser lists the installed
// applications, the type's own first, opens the document with the chosen
// one and, with "Always use", makes it the type's default.
#include "WorkspaceFixture.h"

#include "app/ApplicationChooser.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/Applications.h"

#include <QCheckBox>
#include <QListWidget>

using namespace app;
using namespace workspacetest;

namespace {

void writeEntry(const QString& id, const QByteArray& text)
{
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QDir().mkpath(folder);
    QFile file(folder + "/" + id);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

}  // namespace

TEST_F(WorkspaceTest, TheChooserOpensWithTheChosenApplicationAndAlwaysUseMakesItTheDefault)
{
    // Written before GIO is first asked: it reads the entries once.
    writeEntry("vantreltest-notes.desktop",
               "[Desktop Entry]\nType=Application\nName=Notes Pad\nMimeType=text/plain;\nExec=/bin/true %f\n");
    writeEntry("vantreltest-paint.desktop",
               "[Desktop Entry]\nType=Application\nName=A Paint Box\nMimeType=image/png;\nExec=/bin/true %f\n");
    const QByteArray document = platform::encodeFileName(tree.createFile("memo.txt", "m"));

    ApplicationChooser chooser(document);
    chooser.setAttribute(Qt::WA_DeleteOnClose, false);
    QStringList names;
    for (int row = 0; row < chooser.List()->count(); ++row)
        names << chooser.List()->item(row)->text();
    // The type's application first, then the others (by name).
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.first(), "Notes Pad");
    EXPECT_TRUE(names.contains("A Paint Box"));

    chooser.List()->setCurrentRow(int(names.indexOf("A Paint Box")));
    chooser.AlwaysUse()->setChecked(true);
    ASSERT_TRUE(chooser.OpenWithChosen());
    EXPECT_EQ(launcher->startedWith, QStringList{"vantreltest-paint.desktop " + QString::fromUtf8(document)});
    EXPECT_EQ(platform::defaultApplicationFor("text/plain").id, "vantreltest-paint.desktop");
    EXPECT_TRUE(errors.isEmpty());
}
