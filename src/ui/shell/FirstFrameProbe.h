#pragma once

#include <QObject>

// A measuring aid for the start-up benchmark: with TALLYMERE_EXIT_AT_FIRST_FRAME set, the process prints
// "first frame" and ends as soon as a widget of the given class has been painted and shown once.
class FirstFrameProbe : public QObject {
    Q_OBJECT
public:
    // Watches every widget of the running application when the variable is set; does nothing otherwise.
    static void installIfAsked(const char* className);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FirstFrameProbe(const char* className);
    const char* className_;
    bool seen_ = false;
};
