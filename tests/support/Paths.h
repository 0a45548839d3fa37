#pragma once

#include <string>
#include <string_view>

// Where test programs find the checkout and the build folder. Only Paths.cpp
// is compiled with these two folders: every other test object is then the
// same in every clone, and a compiler cache filled by one clone serves another.
namespace KdTest {

// The checkout's file or folder at a relative path ("tools/make_zscan.py");
// the checkout itself for an empty path.
std::string SourcePath(std::string_view relative = {});

// This build's file or folder at a relative path; the build folder itself for
// an empty path. The targets' own build paths reach their sources relative to
// it (kd_test_paths).
std::string BuildPath(std::string_view relative = {});

} // namespace KdTest
