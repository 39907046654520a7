#pragma once

#include "support/ScopedLang.h"
#include "ui/ModelCheck.h"
#include "ui/Named.h"
#include "ui/StateController.h"
#include "ui/shell/Shell.h"

#include <QListView>
#include <gtest/gtest.h>
#include <memory>

// The shell over a state the test sets, in English, at the usual window size.
struct ShellFixture : ::testing::Test {
    ScopedLang lang{AppLang::en};
    StateController controller;
    std::unique_ptr<Shell> shell;

    Shell& show(Snapshot s, Settings settings = {}) {
        controller.set({.phase = Phase::ready, .snapshot = std::move(s), .settings = std::move(settings)});
        shell = std::make_unique<Shell>(controller);
        checkModel(named<QListView>(*shell, "appList")->model());
        shell->resize(1280, 820);
        shell->show();
        return *shell;
    }
};
