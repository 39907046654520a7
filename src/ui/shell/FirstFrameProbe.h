#pragma once

#include <QObject>
#include <functional>

// A measuring aid for the start-up benchmark: with TALLYMERE_EXIT_AT_FIRST_FRAME set, the process prints
// "first frame" and ends as soon as a widget of the given class has been painted and shown once. Set to
// "settled", it ends only once `settled` also says so, so that the peak memory of the whole start is seen.
class FirstFrameProbe : public QObject {
    Q_OBJECT
public:
    // Watches every widget of the running application when the variable is set; does nothing otherwise.
    static void installIfAsked(const char* className, std::function<bool()> settled = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FirstFrameProbe(const char* className, std::function<bool()> settled);
    void exitOnceSettled();

    const char* className_;
    std::function<bool()> settled_;
    bool seen_ = false;
};
