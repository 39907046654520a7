#pragma once

// An HTTP client that its owner closes when it drops it.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual void close() = 0;
};
