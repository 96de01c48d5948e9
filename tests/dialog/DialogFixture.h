#pragma once

// What the dialog control tests share: the engine started around each
// test, a fresh temporary tree, and lists of paths made from it.

#include "dialog/VtShellUtils.h"
#include "ShellEngineTest.h"
#include "TestEnvironment.h"

#include <QStringList>

class DialogTest : public ShellEngineTest {
protected:
    static constexpr int kTimeoutMs = 5000;

    platform::IdListPtr listOf(const QString& path) const
    {
        dialog::PItemIDList list = nullptr;
        EXPECT_EQ(dialog::PathToIdList(path, list), 0) << path.toStdString();
        return platform::IdListPtr(list);
    }

    testenv::TempTree tree;
};
