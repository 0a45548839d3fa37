/*
 * Checks the file functions that scripts can call: on regular files they must print what a
 * reference Lua interpreter prints, and anything else they must refuse quickly. Both tests work in
 * a FileFolder, whose path the script knows as root. The first runs one script in two such
 * folders, once per interpreter, and compares the text after making the paths equal. The second
 * runs a table of short scripts that leave their result in v.
 */
#include "LuaTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// A folder with a regular file, a named pipe nobody writes to, a link to the
// program's own memory and a subfolder; the script sees it as "root".
class FileFolder {
public:
    FileFolder() {
        // One line only, so the script's iterator returns it, then nil, and fails on the third
        // call.
        WriteFile(folder_.Path() / "kept.txt", "kept\n");
        ::mkfifo((folder_.Path() / "pipe").c_str(), 0600);
        // The link has a harmless name inside the folder, so a check has to look at what it leads
        // to and not at the path given.
        fs::create_symlink("/proc/self/mem", folder_.Path() / "memory");
        fs::create_directory(folder_.Path() / "sub");
    }
    const fs::path& Path() const { return folder_.Path(); }
    LuaEngine::Variables Inputs() const { return {{"root", folder_.Path().string()}}; }

private:
    TempFolder folder_;
};

// The same regular-file work through every function that takes a name, run
// by our engine and by the reference interpreter: the printed bytes must be
// the same.
const char kRegularFileScript[] = R"(
local name = root .. '/work.txt'
local f = assert(io.open(name, 'w')) f:write('one\n', 2, '\n') f:close()
f = assert(io.open(name, 'a')) f:write('three\n') f:close()
f = assert(io.open(name, 'rt')) print(f:read('*a')) f:close()
f = assert(io.open(name, 'a+b')) f:write('four\n') f:seek('set') print(f:read('*l')) f:close()
print(io.open(name, 'wx'))
f = assert(io.open(name, 'r+')) f:write('ONE') f:seek('set') print(f:read('*l'), f:read('*n')) f:close()
for line in io.lines(name) do print('line', line) end
io.output(root .. '/out.txt') io.write('written through io.output\n') io.close() io.output(io.stdout)
io.input(root .. '/out.txt') print(io.read('*l')) io.close(io.input())
f = assert(io.open(name, 'w')) f:close() print(#assert(io.open(name)):read('*a'))
print(io.open(root .. '/missing.txt'))
print(io.open(name, 'z'))
print(pcall(io.lines, root .. '/missing.txt'))
print(os.rename(name, root .. '/moved.txt'), os.remove(root .. '/moved.txt'), os.remove(root .. '/moved.txt'))
local nextLine = io.lines(root .. '/kept.txt') print(nextLine(), nextLine(), pcall(nextLine))
)";

TEST(FileFunctions, RegularFilesWorkAsInLua51) {
    // Two folders, because the script creates, renames and removes files, and one run must not
    // find what the other left.
    FileFolder ours;
    FileFolder reference;
    const auto write = [](const FileFolder& folder) {
        const fs::path script = folder.Path() / "script.lua";
        // The reference interpreter gets no input variables, so root is written into the script
        // itself, for both runs alike.
        WriteFile(script, "root = '" + folder.Path().string() + "'\n" + kRegularFileScript);
        return script;
    };
    EngineFixture f;
    ASSERT_TRUE(f.engine.RunFile(wxString::FromUTF8(write(ours).string()), nullptr, nullptr))
        << f.connector.Text();
    int status = 0;
    std::string expected =
        CommandOutput(std::string(LUA_REFERENCE) + " " + Quoted(write(reference)), &status);
    ASSERT_EQ(status, 0) << expected;
    // The folders differ in their names only.
    for (std::size_t at = 0; (at = expected.find(reference.Path().string(), at)) != std::string::npos;)
        expected.replace(at, reference.Path().string().size(), ours.Path().string());
    // Error texts and numbers count as well, such as those for a missing file or for the modes
    // 'wx' and 'z'.
    EXPECT_EQ(f.connector.Text(), expected);
}

// Each would wait for a writer or a terminal beyond the time limit, act on a
// device or write into the running program; each fails at once as Lua's own
// functions fail, and nothing is created, changed or removed.
TEST(FileFunctions, RefuseWhatIsNotARegularFile) {
    // The folder's path differs from run to run, so gsub cuts a message down to its last
    // component: "/some/folder/pipe: not a regular file" becomes "pipe: not a regular file". Where
    // a closing bracket remains at the end, it belongs to the surrounding argument error, whose
    // beginning was cut off. The scripts catch raised errors with pcall, so each script itself has
    // to succeed.
    const struct {
        const char* behaviour;
        const char* script;
        const char* result;
    } cases[] = {
        {"pipe opened for reading", "v = table.concat({tostring(io.open(root .. '/pipe'))}, '|')", "nil"},
        {"pipe opened with its message",
         "local f, e, n = io.open(root .. '/pipe', 'r') v = e:gsub('^.*/', '') .. '|' .. n",
         "pipe: not a regular file|1"},
        {"pipe opened for writing", "local f, e = io.open(root .. '/pipe', 'w') v = e:gsub('^.*/', '')",
         "pipe: not a regular file"},
        {"process memory", "local f, e = io.open('/proc/self/mem', 'r+') v = e",
         "/proc/self/mem: a file of the kernel, not open to scripts"},
        {"process memory through a link",
         "local f, e = io.open(root .. '/memory', 'r+') v = e:gsub('^.*/', '')",
         "memory: a file of the kernel, not open to scripts"},
        {"kernel counter", "local f, e = io.open('/sys/kernel/uevent_seqnum') v = e",
         "/sys/kernel/uevent_seqnum: a file of the kernel, not open to scripts"},
        {"terminal", "local f, e = io.open('/dev/tty', 'w') v = e", "/dev/tty: not a regular file"},
        {"device", "local f, e = io.open('/dev/zero') v = e", "/dev/zero: not a regular file"},
        {"folder", "local f, e = io.open(root .. '/sub') v = e:gsub('^.*/', '')", "sub: not a regular file"},
        {"lines of a pipe", "local ok, e = pcall(io.lines, root .. '/pipe') v = e:gsub('^.*/', '')",
         "pipe: not a regular file)"},
        {"default input from a pipe", "local ok, e = pcall(io.input, root .. '/pipe') v = e:gsub('^.*/', '')",
         "pipe: not a regular file)"},
        {"default output to a terminal", "local ok, e = pcall(io.output, '/dev/tty') v = e:gsub('^.*%(', '')",
         "/dev/tty: not a regular file)"},
        {"removing a pipe", "local ok, e = os.remove(root .. '/pipe') v = e:gsub('^.*/', '')",
         "pipe: not a regular file"},
        {"renaming a pipe",
         "local ok, e = os.rename(root .. '/pipe', root .. '/moved') v = e:gsub('^.*/', '')",
         "pipe: not a regular file"},
        {"dofile of a pipe", "local ok, e = pcall(dofile, root .. '/pipe') v = e:gsub('^.*/', '')", "pipe"},
        {"loadfile of the kernel's files", "local f, e = loadfile('/proc/self/environ') v = e",
         "cannot open /proc/self/environ"},
        {"scan from a pipe",
         "local ok, e = pcall(Scan().ReadScanFile, Scan(), root .. '/pipe') v = e:gsub('^.*/', '')",
         "pipe: not a regular file"},
        {"section saved over a pipe", "v = tostring(CrossSection():SaveToVTK(root .. '/pipe'))", "false"},
        {"tolerances from a pipe", "Tolerances():ParseFromFile(root .. '/pipe') v = 'returned'", "returned"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that a pipe removed or replaced by one cannot spoil the
        // next.
        FileFolder folder;
        // Asking for the type does not open the pipe, so this cannot block as an open would.
        const auto before = fs::status(folder.Path() / "pipe").type();
        EngineFixture f;
        // The limit is longer than the one second allowed below, so a call that is ended only by
        // the limit still fails the test.
        f.engine.SetTimeLimit(2);
        const LuaEngine::Variables inputs = folder.Inputs();
        LuaEngine::Variables outputs{{"v", ""}};
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(f.Run(c.script, outputs, &inputs)) << c.behaviour << ": " << f.connector.Text();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.behaviour;
        EXPECT_EQ(outputs["v"], c.result) << c.behaviour;
        // Writing or saving over the pipe could leave a regular file of the same name, which a
        // check for mere existence would miss.
        EXPECT_EQ(fs::status(folder.Path() / "pipe").type(), before) << c.behaviour;
        EXPECT_FALSE(fs::exists(folder.Path() / "moved")) << c.behaviour;
    }
}

} // namespace
