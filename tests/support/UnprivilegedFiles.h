#pragma once

#include <filesystem>

namespace KdTest {

// Root passes every permission check, so a test of a folder or file that
// refuses access would prove nothing when it runs as root, as CI does. For
// the scope's life this thread's file-system checks are those of an
// unprivileged user; the tree under `root` grants everyone what it grants its
// owner, so only the permissions the test set refuse. Outside root nothing
// changes. Code under test that does its file work on other threads is not
// covered: the file-system user is per thread. Nor is code that opens a new
// display connection: the X authority file stays readable by root only.
class UnprivilegedFiles {
public:
    explicit UnprivilegedFiles(const std::filesystem::path& root);
    ~UnprivilegedFiles();
    UnprivilegedFiles(const UnprivilegedFiles&) = delete;
    UnprivilegedFiles& operator=(const UnprivilegedFiles&) = delete;

private:
    bool switched_ = false;
};

} // namespace KdTest
