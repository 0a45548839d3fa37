#pragma once

#include <cstdio>
#include <utility>

// Owns one C stdio stream, closed when the object goes unless Close came
// first; a stream left open by an exception is closed all the same. Null holds
// none.
class StdioFile {
public:
    StdioFile() = default;
    explicit StdioFile(std::FILE* file) : file_(file) {}
    StdioFile(StdioFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
    StdioFile& operator=(StdioFile&& other) noexcept;
    StdioFile(const StdioFile&) = delete;
    StdioFile& operator=(const StdioFile&) = delete;
    ~StdioFile();

    // Null when fopen failed; errno tells why.
    static StdioFile Open(const char* path, const char* mode) { return StdioFile(std::fopen(path, mode)); }

    std::FILE* Get() const { return file_; }
    bool IsOpen() const { return file_ != nullptr; }
    // Closes now: false when fclose failed, which for a written file means
    // that buffered bytes may not have reached it, or when nothing was open.
    bool Close();

private:
    std::FILE* file_ = nullptr;
};
