#include "ui/widgets/TextLabel.h"

#include "ui/theme/Theme.h"

QLabel* textLabel(const QString& text, int pixelSize, const QColor& color, QFont::Weight weight,
                  QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Titles, names, reviews and errors come from outside; markup in them is shown, never rendered.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(pixelSize, weight));
    setLabelColor(label, color);
    return label;
}

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    label->setPalette(p);
}
