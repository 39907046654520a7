#pragma once

#include <QObject>
#include <memory>
#include <optional>

// The colour scheme and contrast the user chose for every app on the desktop: the freedesktop settings portal
// on Linux, the personalisation settings on Windows.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    struct Value {
        std::optional<bool> light; // none: the desktop states no preference
        bool highContrast = false;
        friend bool operator==(const Value&, const Value&) = default;
    };

    static std::unique_ptr<SystemAppearance> create();
    // The desktop's value at start, asked once, then as it changes.
    const Value& value() const { return value_; }

signals:
    void changed();

protected:
    using QObject::QObject;
    void set(Value v) {
        if (v == value_) return;
        value_ = v;
        emit changed();
    }

private:
    Value value_;
};
