#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Compact JSON writer: keys in the order they are given, raw UTF-8, shortest round-trip numbers.
class JsonWriter {
public:
    using Sink = std::function<void(std::string_view)>;

    explicit JsonWriter(std::string& out) : out_(out) {}
    // Hands the text to `sink` in pieces of about `chunk` bytes as it grows; `finish` passes the rest.
    JsonWriter(std::string& out, Sink sink, size_t chunk)
        : out_(out), sink_(std::move(sink)), chunk_(chunk) {}
    void finish();

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view k);

    void string(std::string_view v);
    void integer(std::int64_t v);
    void number(double v);
    void boolean(bool v);
    void null();

    void optString(std::optional<std::string_view> v) { v ? string(*v) : null(); }
    void optInteger(const std::optional<std::int64_t>& v) { v ? integer(*v) : null(); }
    void optNumber(const std::optional<double>& v) { v ? number(*v) : null(); }

    // A value already written as JSON, such as a part written by a writer of its own.
    void raw(std::string_view json) {
        separate();
        out_ += json;
    }

    // A text that needs no escaping, appended by `append` straight into the output.
    template <class Append> void plainString(Append append) {
        separate();
        out_ += '"';
        append(out_);
        out_ += '"';
    }

    std::string& out() { return out_; }

private:
    void separate() {
        if (needComma_) out_ += ',';
        needComma_ = true;
    }
    void open(char c) {
        separate();
        out_ += c;
        needComma_ = false;
    }
    void close(char c) {
        out_ += c;
        needComma_ = true;
        if (sink_ && out_.size() >= chunk_) finish();
    }

    std::string& out_;
    Sink sink_;
    size_t chunk_ = 0;
    bool needComma_ = false;
};

// A JSON string literal of the text, quotes included.
std::string jsonQuote(std::string_view v);
