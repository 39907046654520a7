#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

class DashboardController;
class QWidget;

// Asks where to save a CSV file, suggesting `name`, and writes what `text` makes there through the
// controller. `finished` gets the message to show ("Saved: …" or the failure), or none when the user
// cancelled; it is not called once `context` is gone.
void saveCsv(QWidget* context, DashboardController& controller, const QString& name,
             std::function<std::string()> text, std::function<void(std::optional<QString>)> finished);
