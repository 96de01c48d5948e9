#pragma once

// A workspace window over a small record tree in a temporary folder, with
// the program's services running and documents opened into a recorder.
#include "RecordingLauncher.h"
#include "app/FileDeskForm3.h"
#include "app/ProgramServices.h"
#include "framework/ErrorBox.h"
#include "platform/uiobjects/DocumentLauncher.h"

#include "TestEnvironment.h"

#include <QStringList>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace workspacetest {

using testenv::RecordingLauncher;

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the window over program/VantrelFD (made by SetUp with the four
    // record folders unless a test removes some first) and shows it.
    app::TForm3& open();
    QString root() const { return tree("program/VantrelFD"); }
    QString record(const QString& relative) const { return root() + "/" + relative; }

    // The visible texts of the path bar, left to right, with "*" marking a
    // bold label and "[...]" a link.
    static QStringList pathBar(const app::TFDFrame& frame);
    static controls::TZavShellListItem* itemNamed(controls::TZavShellList& list, const QString& caption);
    static void select(controls::TZavShellList& list, const QStringList& captions);
    // Enters the named folder the way a double click does.
    static void enter(app::TFDFrame& frame, const QString& caption);
    // Waits for the tree's delayed change report to reach the frame.
    static void settle(app::TFDFrame& frame);

    testenv::TempTree tree;
    QStringList errors;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::unique_ptr<app::TForm3> form;

private:
    app::ProgramServices m_services;
    framework::ErrorPresenter m_previousPresenter;
    std::shared_ptr<platform::DocumentLauncher> m_previousLauncher;
};

}  // namespace workspacetest
