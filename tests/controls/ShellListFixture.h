#pragma once

// What the shell list tests share: the engine started around each test, a
// fresh temporary tree, a list shown offscreen, and helpers that read the
// list back.

#include "controls/list/ShellList.h"
#include "ShellEngineTest.h"
#include "TestEnvironment.h"

#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

class ShellListTest : public ShellEngineTest {
protected:
    static constexpr int kTimeoutMs = 5000;

    void SetUp() override;
    void TearDown() override;

    // A list shown on screen with the details presentation, filled from `path`.
    controls::TZavShellList& show(const QString& path);
    // Captions in the order shown.
    QStringList captions() const;
    QSet<QString> captionSet() const;
    QStringList selectedCaptions() const;
    controls::TZavShellListItem* itemNamed(const QString& caption) const;
    // Work items handed to the list, in order (the sink keeps them; they
    // never run unless a test runs them).
    std::vector<work::WorkItemPtr> queued;

    testenv::TempTree tree;
    std::unique_ptr<controls::TZavShellList> list;
};
