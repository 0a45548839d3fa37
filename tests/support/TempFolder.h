#pragma once

#include <filesystem>
#include <string>

namespace KdTest {

// A fresh folder of its own under the system's temporary folder, removed with
// everything in it when the object goes. Parallel test processes never share
// one: the name is made unique by mkdtemp, and a folder that cannot be made
// throws instead of leaving an empty path.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "kd-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // A name inside the folder.
    std::filesystem::path Path(const std::string& name) const { return path_ / name; }
    // Writes bytes into a file of the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

} // namespace KdTest
