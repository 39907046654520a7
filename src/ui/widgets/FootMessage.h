#pragma once

#include <QLabel>
#include <QTimer>

// A brief message at the foot of the window, over whatever page is shown; it goes away by itself.
class FootMessage : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShownMs = 4000;

    // Lies over `host` and follows its size.
    explicit FootMessage(QWidget* host);
    // Shows the text for `shownMs`, replacing one still shown.
    void showText(const QString& text, int shownMs = kShownMs);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void place();
    QTimer hide_;
};
