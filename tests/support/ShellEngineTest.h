#pragma once

// A test that runs with the shell engine started and stopped around it, in
// the program's order. Only for test folders that link the shell library.
#include "shell/ShellEngine.h"

#include <gtest/gtest.h>

class ShellEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::LoadShellFunctions();
        shell::InitShellEngine();
    }
    void TearDown() override
    {
        shell::DoneShellEngine();
        shell::UnloadShellFunctions();
    }
};
