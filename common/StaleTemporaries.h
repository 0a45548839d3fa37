#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

// A save that is killed midway leaves its temporary file beside the target,
// and nothing else would ever remove it. The next save to the same target
// removes such leftovers: files in the target's folder named as the target
// followed by a suffix that isOurSuffix accepts, last changed more than minAge
// ago, and not locked by a writer (HDF5 holds a lock on a file while it
// writes it). A save whose file goes all the same fails at its rename and
// leaves the target as it was. A leftover that cannot be removed now is tried
// again at the next save; nothing is reported.
void RemoveStaleTemporaries(const std::filesystem::path& target,
                            const std::function<bool(std::string_view suffix)>& isOurSuffix,
                            std::chrono::seconds minAge = std::chrono::minutes(1));
