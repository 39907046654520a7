#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Runs the Windows programs of the MinGW build under Wine, in a virtual X display, with private Wine prefixes
// kept in the build folder.
class Wine {
public:
    // The prefixes ready for use in `buildFolder`/wine, one for each DPI, each created on first use. None,
    // with the reason in `why`, when Wine cannot start here.
    static std::optional<Wine> prepare(const QString& buildFolder, QString& why, QList<int> dpis = {96, 144});

    struct Result {
        int exitCode = -1;
        bool timedOut = false;
        QString output;
    };
    // Runs `program` with `arguments` in `folder`, its own folder when none; `dpi` picks the prefix.
    Result run(const QString& program, const QStringList& arguments, int dpi = 96, int timeoutMs = 60000,
               const QString& folder = {}) const;

    // Runs Wine's `reg` with `arguments` in the prefix of `dpi` and waits until the change is written out;
    // false when it failed.
    bool reg(const QStringList& arguments, int dpi = 96) const;

    // The prefix of a DPI, as a path of this machine.
    QString prefix(int dpi) const;

    // A Windows path for a path of this machine.
    static QString windowsPath(const QString& path);

private:
    QString prefixes_;
};
