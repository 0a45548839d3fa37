#pragma once

#include <filesystem>

// The process's private folder for temporary files: made on first use with
// mode 0700 under the user's cache folder ($XDG_CACHE_HOME, else ~/.cache),
// so that no other user can see or plant files in it, and removed with its
// content when the process exits normally. Empty (after a log record) when it
// cannot be made.
std::filesystem::path PrivateTempDir();
