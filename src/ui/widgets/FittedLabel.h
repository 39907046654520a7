#pragma once

#include <QLabel>

// A one-line text that never clips mid-glyph: it shrinks its font step by step down to `minPixelSize`, and
// what still does not fit ends in an ellipsis, with the whole text in its tooltip.
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    FittedLabel(const QString& text, int pixelSize, int minPixelSize, const QColor& color,
                QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The font size and text as drawn at the current width.
    std::pair<int, QString> fitted() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int pixelSize_, minPixelSize_;
};
