#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace KdTest {

// Makes a folder the working folder for a scope; the previous one comes back
// also when an assertion or exception leaves the scope early.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// Sets or unsets one environment variable for a scope and restores what it
// was, unset included.
class ScopedEnvironment {
public:
    ScopedEnvironment(const std::string& name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name.c_str()))
            previous_ = old;
        Apply(value);
    }
    ~ScopedEnvironment() { Apply(previous_ ? previous_->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const char* value) { Apply(value); }

private:
    void Apply(const char* value) {
        if (value != nullptr)
            setenv(name_.c_str(), value, 1);
        else
            unsetenv(name_.c_str());
    }

    std::string name_;
    std::optional<std::string> previous_;
};

} // namespace KdTest
