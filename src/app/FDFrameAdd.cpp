// Add: the one action that brings new documents into a record.

#include "app/FDFrame.h"

#include "framework/ErrorBox.h"
#include "platform/fileops/FileOperationRunner.h"

#include <QTimer>

namespace app {

void TFDFrame::createAddComponents()
{
    AddFileDialog = new dialog::TVtOpenDialog(this);
    AddFileDialog->setObjectName(QStringLiteral("AddFileDialog"));
    AddFileDialog->Title = tr("Select File to Add");
    AddFileDialog->SetFilter(QStringLiteral("*.*"));
    AddFileDialog->ShowButtonGlyphs = true;
    using namespace dialog;
    AddFileDialog->SetOptions(OpenSaveBit(osoAllowMultiselect) | OpenSaveBit(osoFileMustExist) |
                              OpenSaveBit(osoPathMustExist) | OpenSaveBit(osoAllowTree) | OpenSaveBit(osoShowTree) |
                              OpenSaveBit(osoShowHints) | OpenSaveBit(osoOleDrag) | OpenSaveBit(osoOleDrop));
    FileOperation = new controls::TZavFileOperation(this);
    FileOperation->setObjectName(QStringLiteral("FileOperation"));
    FileOperation->SetOptions(0);
    // The files were chosen by name: a "*" in one is part of the name.
    FileOperation->SetLiteralNames(true);
}

void TFDFrame::AddFiles()
{
    if (AddFileDialog->Execute())
        CopyFilesTo(AddFileDialog->Files(), CurrentPath());
}

void TFDFrame::PostAddFiles()
{
    QTimer::singleShot(0, this, [this] { framework::guarded([this] { AddFiles(); }); });
}

void TFDFrame::CopyFilesTo(const QStringList& files, const QString& folder)
{
    if (files.isEmpty() || folder.isEmpty())
        return;
    FileOperation->SourceFiles()->Clear();
    for (const QString& file : files)
        FileOperation->SourceFiles()->Add(file);
    FileOperation->SetDestination(folder);
    FileOperation->SetOperation(controls::otCopy);
    // The copy runs in the background through the program's door, with
    // its questions and an entry in the job tracker; the list shows the
    // copies through its own change watching.
    platform::startFileOperation(this, FileOperation->Request());
}

}  // namespace app
