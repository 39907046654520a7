#pragma once

#include "core/Records.h"
#include "notify/UpdateInfo.h"
#include "state/Phase.h"
#include "store/Settings.h"

#include <optional>
#include <string>

// Everything the screens show; replaced as a whole on every change.
struct DashboardState {
    Phase phase = Phase::starting;
    std::optional<Snapshot> snapshot;
    bool refreshing = false;
    std::optional<std::string> message;
    Settings settings;
    std::optional<UpdateInfo> update;
    bool hasAppStore = false;

    struct Changes {
        std::optional<Phase> phase;
        std::optional<Snapshot> snapshot;
        std::optional<bool> refreshing;
        std::optional<std::string> message;
        std::optional<Settings> settings;
        std::optional<UpdateInfo> update;
        std::optional<bool> hasAppStore;
        // Makes `message` none, whatever message is given with it.
        bool clearMessage = false;
        // Makes `snapshot` none: the whole file behind a preview turned out unusable.
        bool clearSnapshot = false;
    };
    DashboardState copyWith(Changes c) const;
};
