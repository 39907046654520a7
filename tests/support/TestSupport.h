/*
 * Gives a test its own temporary data directory, with helpers to place files in it and read them
 * back.
 */
#pragma once

#include "store/LocalFiles.h"
#include "support/TaskWait.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <exception>
#include <gtest/gtest.h>
#include <optional>
#include <type_traits>

// A fresh data directory per test.
struct TempFiles {
    QTemporaryDir dir;
    // Built from the path of `dir`, which therefore has to be declared first.
    LocalFiles files{dir.path()};

    void put(const QString& name, const std::string& text) const {
        QFile f(files.path(name));
        // A failure here only leaves `put`; the calling test runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    std::string get(const QString& name) const { return files.readNow(name); }
};
