#pragma once

#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

// The button looks of the pages. Each shows where the keyboard focus is, and its text is its accessible
// name.

// The main action of a form, filled in the primary colour.
QPushButton* filledButton(const QString& text, QWidget* parent);
// A secondary action: an outline and text in `color`.
QPushButton* outlinedButton(const QString& text, const QColor& color, QWidget* parent);
// A link-like action without a frame, in the primary colour.
QPushButton* textButton(const QString& text, QWidget* parent);
// A small rounded chip; a checkable one is tinted while selected.
QPushButton* chip(const QString& text, QWidget* parent);
