#pragma once

#include <QAbstractItemModelTester>

// Holds the model to Qt's item model rules now and after each of its changes for as long as it lives; a
// broken rule ends the test program.
inline void checkModel(QAbstractItemModel* model) {
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal, model);
}
