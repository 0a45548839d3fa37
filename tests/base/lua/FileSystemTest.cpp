/*
 * Runs short Lua scripts against the script class FileSystem and compares the text each one leaves
 * in the global v with an expected string. Every row of the case table becomes a test of its own,
 * which builds a new folder tree, hands its path to the script as root and puts the shared helpers
 * in front of the row's script.
 */
#include "LuaTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Lists come back sorted and joined with ",", paths with the test folder as
// "{root}".
const char kHelpers[] = "local fs = FileSystem() "
                        "local function join(t) table.sort(t) local s = table.concat(t, ',') "
                        "return (s:gsub(root:gsub('%p', '%%%0'), '{root}')) end ";

struct FileSystemCase {
    const char* name;
    const char* script;
    // Compared as text, so a count is written "0" and two joined booleans "truetrue".
    const char* expected;
};

// The expected lists depend on the tree built in the test body: one more visible file in root
// changes several rows. For example '*.*' gives a.txt, b.lua and ä.txt but not notes, which has no
// dot.
const FileSystemCase kCases[] = {
    {"FileListWithPattern", "v = join(fs:GetFileList(root, '*.lua'))", "b.lua"},
    {"FileListWithoutPatternHasNoFolders", "v = join(fs:GetFileList(root))", "a.txt,b.lua,notes,ä.txt"},
    {"FileListWithDotPattern", "v = join(fs:GetFileList(root, '*.*'))", "a.txt,b.lua,ä.txt"},
    {"FileListOfMissingFolderIsEmpty", "v = #fs:GetFileList(root .. '/missing')", "0"},
    {"RecursiveFoldersAsFullPaths", "v = join(fs:GetRecursiveFolderList(root .. '/c'))",
     "{root}/c/d,{root}/c/d/e"},
    {"RecursiveFoldersInListedOrder",
     "local t = fs:GetRecursiveFolderList(root .. '/c') v = tostring(#t == 2 and t[1]:len() < t[2]:len())",
     "true"},
    {"LinkLoopEndsAndIsNotFollowed", "v = join(fs:GetRecursiveFolderList(root .. '/loop'))",
     "{root}/loop/inner"},
    {"HiddenFoldersAreLeftOut", "v = join(fs:GetRecursiveFolderList(root))",
     "{root}/c,{root}/c/d,{root}/c/d/e,{root}/loop,{root}/loop/inner"},
    {"UmlautFileExists", "v = tostring(fs:FileExists(root .. '/ä.txt'))", "true"},
    {"UmlautFolderIsCreated",
     "v = tostring(fs:CreateFolder(root .. '/ö')) .. tostring(fs:FolderExists(root .. '/ö'))", "truetrue"},
    {"ExistingFolderIsNotCreated", "v = tostring(fs:CreateFolder(root .. '/c'))", "false"},
    {"MissingParentIsNotCreated", "v = tostring(fs:CreateFolder(root .. '/x/y'))", "false"},
    {"FolderIsNoFile", "v = tostring(fs:FileExists(root .. '/c')) .. tostring(fs:FolderExists(root .. '/c'))",
     "falsetrue"},
    {"FileIsNoFolder", "v = tostring(fs:FolderExists(root .. '/a.txt'))", "false"},
    {"NewDoesNothing", "v = select('#', fs:new())", "0"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct.
void PrintTo(const FileSystemCase& c, std::ostream* out) { *out << c.name; }

class FileSystemScript : public ::testing::TestWithParam<FileSystemCase> {};

// root: a.txt, b.lua, notes, ä.txt, .hidden.lua, c/d/e, .hid/x, loop/inner/back -> loop
TEST_P(FileSystemScript, Answers) {
    const FileSystemCase& c = GetParam();
    TempFolder folder;
    const fs::path& root = folder.Path();
    // .hidden.lua matches '*.lua' too, yet that row expects b.lua alone.
    for (const char* file : {"a.txt", "b.lua", "notes", "ä.txt", ".hidden.lua"})
        WriteFile(root / file, "x");
    fs::create_directories(root / "c/d/e");
    fs::create_directories(root / ".hid/x");
    fs::create_directories(root / "loop/inner");
    // Points back at its own ancestor, so a walk that followed links would go round through
    // loop/inner/back.
    fs::create_directory_symlink(root / "loop", root / "loop/inner/back");

    EngineFixture f;
    LuaEngine::Variables inputs{{"root", root.string()}};
    LuaEngine::Variables outputs{{"v", ""}};
    // The helpers are locals, visible to the row's script only because both are joined into one
    // chunk.
    ASSERT_TRUE(f.Run(std::string(kHelpers) + c.script, outputs, &inputs)) << f.connector.Text();
    std::string expected = c.expected;
    EXPECT_EQ(outputs["v"], expected);
}

// GoogleTest needs these names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, FileSystemScript, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
