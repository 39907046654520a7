#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Windows toast notifications for a desktop program without a package identity.
namespace toast {
// Registers the app's user model id with its display name and activator for the current user and the
// process. Empty when Windows then gives a toast notifier for that id; otherwise the step that failed.
std::string registerApp();
// Hands one toast to Windows; throws AppError with the failing HRESULT when Windows refuses it.
void show(std::uint32_t id, const std::string& title, const std::string& body,
          const std::optional<std::string>& payload);
} // namespace toast
