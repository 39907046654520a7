/*
 * Plays the debug viewer's side of the OutputDebugString protocol. The constructor creates the
 * shared buffer and its two events, maps the buffer and starts a thread; as each step needs the
 * one before, the thread handle is set only when the whole set-up worked. The thread then frees
 * the buffer, waits for a string, copies it out and hands it to the callback if its writer is the
 * followed process.
 */
#include "host/DebugStrings.h"

#include <cstring>

namespace {
// The buffer's layout: the writer's process id, then its NUL-terminated string.
constexpr DWORD kBufferSize = 4096;
} // namespace

DebugStrings::DebugStrings(std::function<void(const std::string&)> heard) : heard_(std::move(heard)) {
    buffer_ =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize, L"DBWIN_BUFFER");
    if (GetLastError() == ERROR_ALREADY_EXISTS) return;
    bufferReady_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
    dataReady_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
    if (!buffer_ || !bufferReady_ || !dataReady_) return;
    view_ = static_cast<const char*>(MapViewOfFile(buffer_, FILE_MAP_READ, 0, 0, kBufferSize));
    if (view_) thread_ = CreateThread(nullptr, 0, listen, this, 0, nullptr);
}

DebugStrings::~DebugStrings() {
    // The listening thread only ever waits or copies; it ends with the process.
    if (thread_) CloseHandle(thread_);
}

DWORD WINAPI DebugStrings::listen(void* self) {
    auto& d = *static_cast<DebugStrings*>(self);
    for (;;) {
        // Frees the buffer only once the previous string has been copied and handled, so writers
        // wait their turn.
        SetEvent(d.bufferReady_);
        if (WaitForSingleObject(d.dataReady_, INFINITE) != WAIT_OBJECT_0) return 1;
        DWORD writer = 0;
        std::memcpy(&writer, d.view_, sizeof writer);
        std::string text(d.view_ + sizeof writer,
                         strnlen(d.view_ + sizeof writer, kBufferSize - sizeof writer));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (writer == d.process_) d.heard_(text);
    }
}
