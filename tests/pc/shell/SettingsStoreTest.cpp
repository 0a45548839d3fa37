#include "pc/shell/SettingsStore.h"

#include "pc/shell/AppConfig.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/filehistory.h>
#include <wx/init.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;
using KdTest::TempFolder;

// What Python's configparser finds at section/key of the file decoded as
// encoding (bytes that are not of it kept as they are), the root entries in a
// section "root" of their own; "<missing>" when there is none.
std::string PythonIni(const std::filesystem::path& file, const std::string& section, const std::string& key,
                      const std::string& encoding = "utf-8") {
    const std::string command =
        std::string(KD_PYTHON) +
        " -c \"import configparser, sys; c = configparser.ConfigParser(interpolation=None); "
        "c.optionxform = str; "
        "c.read_string('[root]\\n' + open(sys.argv[1], encoding=sys.argv[4], "
        "errors='surrogateescape').read()); "
        "v = c.get(sys.argv[2], sys.argv[3], fallback='<missing>'); "
        "sys.stdout.buffer.write(v.encode('utf-8', 'surrogateescape'))\" '" +
        file.string() + "' '" + section + "' '" + key + "' '" + encoding + "'";
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string output;
    char buffer[65536];
    std::size_t got = 0;
    while (pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        output.append(buffer, got);
    return output;
}

// Latin-1 text as UTF-16, little endian, with its byte order mark.
std::string Utf16(const std::string& latin1) {
    std::string bytes = "\xFF\xFE";
    for (const char c : latin1)
        bytes += std::string{c, '\0'};
    return bytes;
}

// The bytes without the first line that is text followed by end.
std::string Without(std::string bytes, const std::string& line) {
    const std::size_t at = bytes.find(line);
    return at == std::string::npos ? "<" + line + " missing>" : bytes.erase(at, line.size());
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(initializer_.IsOk()); }
    std::filesystem::path File() const { return folder_.Path("settings.conf"); }

    // Another program saves the file as an editor does: a new file renamed
    // over the old.
    void SaveByOtherProgram(const std::string& bytes) {
        folder_.Write("settings.conf.new", bytes);
        std::filesystem::rename(folder_.Path("settings.conf.new"), File());
    }

    wxInitializer initializer_;
    TempFolder folder_;
};

} // namespace

// Window B starts before window A stores its archive; both read what the
// transfer panel reads at start, all of it missing. A value B holds as it
// read it (its own value, where the key was missing) is no change when B
// writes it at close; a value it changed is.
TEST_F(SettingsStoreTest, AWindowWritesOnlyTheValuesItChanged) {
    folder_.Write("settings.conf", "NoDisclaimer=1\n");
    SettingsStore aStore(File());
    SettingsStore bStore(File());
    AppConfig a(aStore.Config(), nullptr);
    AppConfig b(bStore.Config(), nullptr);
    wxString archive;
    wxString project;
    wxFileHistory recent;
    bool backup = false;
    int width = 120;
    int sash = -50;
    EXPECT_FALSE(b.ReadConfigString("ArchivePath", archive));
    EXPECT_FALSE(b.ReadConfigString("SelectedArchiveProject", project));
    EXPECT_TRUE(b.LoadRecentList("ArchiveList", recent));
    EXPECT_FALSE(b.ReadConfigBool("MakeBackupOnScanOverwrite", backup));
    EXPECT_FALSE(b.UserStore().Read("ListArchiveScans//columns/Normal-0", &width));
    EXPECT_FALSE(b.ReadConfigInt("Positions/LogSash", sash));

    wxFileHistory aRecent;
    aRecent.AddFileToHistory("/archive");
    EXPECT_TRUE(a.WriteConfigString("ArchivePath", "/archive"));
    EXPECT_TRUE(a.WriteConfigString("SelectedArchiveProject", "Bridge"));
    EXPECT_TRUE(a.SaveRecentList("ArchiveList", aRecent));
    EXPECT_TRUE(a.WriteConfigBool("MakeBackupOnScanOverwrite", true));
    EXPECT_TRUE(a.UserStore().Write("ListArchiveScans//columns/Normal-0", 300) && a.UserStore().Flush());
    // A key another program adds while B runs, missing at B's start.
    SaveByOtherProgram(KdTest::ReadFile(File()) + "[Other]\nWrittenBy=another program\n");
    const std::string before = KdTest::ReadFile(File());

    EXPECT_TRUE(b.WriteConfigString("ArchivePath", archive));
    EXPECT_TRUE(b.WriteConfigString("SelectedArchiveProject", project));
    EXPECT_TRUE(b.SaveRecentList("ArchiveList", recent));
    EXPECT_TRUE(b.WriteConfigBool("MakeBackupOnScanOverwrite", backup));
    EXPECT_TRUE(b.UserStore().Write("ListArchiveScans//columns/Normal-0", width) && b.UserStore().Flush());
    EXPECT_EQ(KdTest::ReadFile(File()), before) << "B wrote what it did not change";

    EXPECT_TRUE(b.WriteConfigInt("Positions/LogSash", -60));
    EXPECT_TRUE(b.WriteConfigBool("LargePreviews", true));
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } kept[] = {{"root", "ArchivePath", "/archive"},
                {"root", "SelectedArchiveProject", "Bridge"},
                {"ArchiveList", "RecentCount", "1"},
                {"ArchiveList", "Recent1", "/archive"},
                {"root", "MakeBackupOnScanOverwrite", "1"},
                {"ListArchiveScans/columns", "Normal-0", "300"},
                {"Other", "WrittenBy", "another program"},
                {"root", "NoDisclaimer", "1"},
                {"Positions", "LogSash", "-60"},
                {"root", "LargePreviews", "1"}};
    for (const auto& k : kept)
        EXPECT_EQ(PythonIni(File(), k.section, k.key), k.value) << k.section << "/" << k.key;
}

// Two windows share the recent files: A opens three scans, B (started before
// A opened any) opens one, and a third window that opens nothing stays quiet.
// The file, read by configparser, names every scan either window opened, most
// recent first, and no entry is written empty.
TEST_F(SettingsStoreTest, WindowsShareTheFileHistoryAndWriteOnlyWhatChanged) {
    for (const bool bLast : {false, true}) {
        std::filesystem::remove(File());
        SettingsStore aStore(File());
        SettingsStore bStore(File());
        SettingsStore quietStore(File());
        AppConfig a(aStore.Config(), nullptr);
        AppConfig b(bStore.Config(), nullptr);
        AppConfig quiet(quietStore.Config(), nullptr);
        wxFileHistory aHistory(9);
        wxFileHistory bHistory(9);
        wxFileHistory quietHistory(9);
        a.LoadFileHistory(aHistory);
        b.LoadFileHistory(bHistory);
        quiet.LoadFileHistory(quietHistory);
        const std::vector<wxString> aOpens{"/scans/a1.zscan", "/scans/a2.zscan", "/scans/a3.zscan"};
        if (bLast) {
            for (const wxString& path : aOpens)
                a.AddToFileHistory(aHistory, path);
            b.AddToFileHistory(bHistory, "/scans/b1.zscan");
        } else {
            b.AddToFileHistory(bHistory, "/scans/b1.zscan");
            for (const wxString& path : aOpens)
                a.AddToFileHistory(aHistory, path);
        }
        const std::vector<std::string> expected =
            bLast ? std::vector<std::string>{"/scans/b1.zscan", "/scans/a3.zscan", "/scans/a2.zscan",
                                             "/scans/a1.zscan"}
                  : std::vector<std::string>{"/scans/a3.zscan", "/scans/a2.zscan", "/scans/a1.zscan",
                                             "/scans/b1.zscan"};
        const std::string before = KdTest::ReadFile(File());
        // Closing writes no history, and the window that opened nothing
        // writes none either.
        quiet.LoadFileHistory(quietHistory);
        EXPECT_EQ(KdTest::ReadFile(File()), before);
        for (std::size_t i = 0; i < 9; ++i)
            EXPECT_EQ(PythonIni(File(), "root", "file" + std::to_string(i + 1)),
                      i < expected.size() ? expected[i] : "<missing>")
                << "B last " << bLast << ", file" << i + 1;

        // A scan that went away leaves the list, and the entry after the end
        // is removed, not written empty.
        b.RemoveFromFileHistory(bHistory, "/scans/a2.zscan");
        EXPECT_EQ(PythonIni(File(), "root", "file3"), expected[3]);
        EXPECT_EQ(PythonIni(File(), "root", "file4"), "<missing>");
        EXPECT_EQ(KdTest::ReadFile(File()).find("=\n"), std::string::npos);
    }
}

// A window at the screen's left edge has x 0, which equals what the read left
// while the file has no place: it is stored all the same.
TEST_F(SettingsStoreTest, AWindowPlaceEqualToTheReadDefaultIsStored) {
    SettingsStore store(File());
    AppConfig config(store.Config(), nullptr);
    wxRect rect;
    EXPECT_FALSE(config.ReadMainFrameRect(rect));
    EXPECT_TRUE(config.WriteMainFrameRect(wxRect(0, 0, 900, 700)));
    EXPECT_EQ(PythonIni(File(), "Positions", "MainFrame-x"), "0");
    EXPECT_EQ(PythonIni(File(), "Positions", "MainFrame-y"), "0");
    EXPECT_EQ(PythonIni(File(), "Positions", "MainFrame-w"), "900");
    // Once stored, the same place again is no change.
    const std::string before = KdTest::ReadFile(File());
    EXPECT_TRUE(config.ReadMainFrameRect(rect));
    EXPECT_TRUE(config.WriteMainFrameRect(rect));
    EXPECT_EQ(KdTest::ReadFile(File()), before);
}

// Files another program or a damaged disk left: the store reads every line
// of them, and a change leaves every byte but its own lines as it was.
TEST_F(SettingsStoreTest, ForeignAndDamagedFilesKeepEveryByteNotChanged) {
    // The toolkit grows its buffer in small steps while it parses a file,
    // which a sanitizer's allocator copies each time: a long line of 4 MB
    // here, the 40 MB one in the program's own test.
    const std::string big(4 * 1024 * 1024, 'v');
    const struct {
        const char* behaviour;
        std::string bytes;
        const char* encoding;
        const char* key;    // a key of the file
        std::string value;  // as the store reads it, in UTF-8
        std::string python; // as configparser reads it, bytes of another encoding kept
    } cases[] = {
        {"NUL bytes",
         "NoDisclaimer=1\n; \0\0\0 damaged\nNote=a\0b\n[Positions]\nLogSash=-100\n[Other]\nK=1\n"s, "utf-8",
         "Other/K", "1", "1"},
        {"a Latin-1 value", "Owner=M\xFCller\n[Positions]\nLogSash=-100\n[Other]\nPlace=K\xF6ln\n", "utf-8",
         "Other/Place", "K\xC3\xB6ln", "K\xF6ln"},
        {"UTF-16", Utf16("Owner=M\xFCller\r\n[Positions]\r\nLogSash=-100\r\n[Other]\r\nK=1\r\n"), "utf-16",
         "Owner", "M\xC3\xBCller", "M\xC3\xBCller"},
        {"a long line", "[Other]\nBig=" + big + "\n[Positions]\nLogSash=-100\n", "utf-8", "Other/Big", big,
         big},
    };
    for (const auto& c : cases) {
        folder_.Write("settings.conf", c.bytes);
        const bool utf16 = std::string(c.encoding) == "utf-16";
        const auto encoded = [&](const std::string& text) { return utf16 ? Utf16(text).substr(2) : text; };
        const std::string end = encoded(utf16 ? "\r\n" : "\n");
        {
            SettingsStore store(File());
            AppConfig config(store.Config(), nullptr);
            wxString value;
            EXPECT_TRUE(config.ReadConfigString(c.key, value)) << c.behaviour;
            EXPECT_TRUE(value.utf8_string() == c.value) << c.behaviour;
            int sash = 0;
            EXPECT_TRUE(config.ReadConfigInt("Positions/LogSash", sash)) << c.behaviour;
            EXPECT_EQ(sash, -100) << c.behaviour;
            EXPECT_TRUE(config.WriteConfigInt("Positions/LogSash", -240)) << store.WriteFailure();
            EXPECT_TRUE(config.WriteConfigString("LastOpenScanPath", "/scans")) << store.WriteFailure();
            // Written back as read: no change.
            EXPECT_TRUE(config.WriteConfigString(c.key, value));
        }
        const std::string after = KdTest::ReadFile(File());
        EXPECT_TRUE(Without(Without(after, encoded("LogSash=-240") + end),
                            encoded("LastOpenScanPath=/scans") + end) ==
                    Without(c.bytes, encoded("LogSash=-100") + end))
            << c.behaviour;
        const std::string key = c.key;
        const std::size_t slash = key.find('/');
        const std::string section = slash == std::string::npos ? "root" : key.substr(0, slash);
        EXPECT_TRUE(PythonIni(File(), section, key.substr(slash + 1), c.encoding) == c.python) << c.behaviour;
        EXPECT_EQ(PythonIni(File(), "Positions", "LogSash", c.encoding), "-240") << c.behaviour;
        EXPECT_EQ(PythonIni(File(), "root", "LastOpenScanPath", c.encoding), "/scans") << c.behaviour;
    }
}

// A file the store cannot read whole is never replaced: each write fails with
// the reason, told once.
TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNotReplaced) {
    std::filesystem::create_directory(File());
    folder_.Write("settings.conf/kept", "x");
    SettingsStore store(File());
    AppConfig config(store.Config(), nullptr);
    std::vector<std::string> told;
    store.SetFailureNotice([&](const std::string& why) { told.push_back(why); });
    EXPECT_FALSE(config.WriteConfigInt("Positions/LogSash", -240));
    EXPECT_FALSE(config.WriteConfigString("LastOpenScanPath", "/scans"));
    EXPECT_EQ(told, std::vector<std::string>{"Cannot read \"" + File().string() + "\": Is a directory"});
    EXPECT_EQ(store.WriteFailure(), told.front());
    EXPECT_EQ(KdTest::FolderNames(File()), std::vector<std::string>{"kept"});
    EXPECT_EQ(KdTest::FolderNames(folder_.Path()),
              (std::vector<std::string>{"settings.conf", "settings.conf.lock"}));
}

// The GUI thread and the update check's thread use one store at once, each
// access under the store's own lock.
TEST_F(SettingsStoreTest, TwoThreadsOnOneStoreLoseNoKey) {
    SettingsStore store(File());
    constexpr int Keys = 60;
    const auto writeKeys = [&](const char* group) {
        AppConfig config(store.Config(), nullptr);
        for (int n = 0; n < Keys; ++n) {
            int read = -1;
            config.WriteConfigInt(wxString::Format("%s/Key%d", group, n), n);
            config.ReadConfigInt(wxString::Format("%s/Key%d", group, n / 2), read);
        }
    };
    std::thread other(writeKeys, "Update");
    writeKeys("Gui");
    other.join();
    for (const char* group : {"Update", "Gui"})
        for (int n : {0, Keys / 2, Keys - 1})
            EXPECT_EQ(PythonIni(File(), group, "Key" + std::to_string(n)), std::to_string(n)) << group << n;
}
