#include "common/StdioFile.h"

StdioFile& StdioFile::operator=(StdioFile&& other) noexcept {
    if (this != &other) {
        Close();
        file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
}

StdioFile::~StdioFile() { Close(); }

bool StdioFile::Close() {
    if (file_ == nullptr)
        return false;
    return std::fclose(std::exchange(file_, nullptr)) == 0;
}
