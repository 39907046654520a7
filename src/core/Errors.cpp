#include "core/Errors.h"

std::string errorText(const std::exception& e) {
    if (const auto* app = dynamic_cast<const AppError*>(&e)) return app->text();
    return e.what();
}
