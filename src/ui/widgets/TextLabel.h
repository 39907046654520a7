#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

// A plain label in one size, colour and weight: the building block of every text on the pages.
QLabel* textLabel(const QString& text, int pixelSize, const QColor& color,
                  QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);
void setLabelColor(QLabel* label, const QColor& color);
