#include "core/JsonDocument.h"

#include "core/Errors.h"

JsonDocument::JsonDocument(const QByteArray& body) : parser_(std::make_unique<simdjson::dom::parser>()) {
    if (body.trimmed().isEmpty()) {
        root_ = parser_->parse("{}", 2).value_unsafe();
        return;
    }
    if (parser_->parse(body.constData(), static_cast<size_t>(body.size())).get(root_))
        throw FormatError("The answer is not valid JSON");
}
