#pragma once

#include <QByteArray>
#include <memory>
#include <simdjson.h>

// A parsed JSON answer; the document owns its parser. An empty body reads as `{}`; anything else that is
// not JSON throws `FormatError`.
class JsonDocument {
public:
    explicit JsonDocument(const QByteArray& body);
    simdjson::dom::element root() const { return root_; }

private:
    std::unique_ptr<simdjson::dom::parser> parser_;
    simdjson::dom::element root_;
};
