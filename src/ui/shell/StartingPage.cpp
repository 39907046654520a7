#include "ui/shell/StartingPage.h"

#include "ui/widgets/Spinner.h"

#include <QGridLayout>

StartingPage::StartingPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(new Spinner(36, this), 0, 0, Qt::AlignCenter);
}
