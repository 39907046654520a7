#include "ui/widgets/ScrollPage.h"

#include <QVBoxLayout>

ScrollPage::ScrollPage(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(24, 20, 24, 32);
    column_->setSpacing(16);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}
