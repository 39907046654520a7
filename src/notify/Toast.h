#pragma once

#include <cstdint>
#include <string>

// Windows toast notifications for a desktop program without a package identity.
namespace toast {
// Registers the app's user model id with its display name and activator for the current user and the
// process. Empty when Windows then gives a toast notifier for that id; otherwise the step that failed.
std::string registerApp();
// Makes Windows start this program with a tallymere: link as its one argument, which is how a click on a
// toast reaches the program, running or not. Empty when registered; otherwise the step that failed.
std::string registerLaunchScheme();
// Hands one toast to Windows; a click on it opens `launch`, a tallymere: link. Throws AppError with the
// failing HRESULT when Windows refuses it.
void show(std::uint32_t id, const std::string& title, const std::string& body, const std::string& launch);
} // namespace toast
