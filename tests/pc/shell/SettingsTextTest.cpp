/*
 * Edits settings text through SettingsText and compares the result byte for byte, then reads it
 * back with two independent parsers. Set, Remove and RemoveGroup change the text, Bytes() gives
 * what a file would hold, and Decoded() gives the same lines as UTF-8 for wxFileConfig.
 * ToolkitValues and ConfigParserValues turn either form into the same kind of map, so one expected
 * map serves both readers. The tables pair an input with one entry to set and the full expected
 * output, so a stray change anywhere in the text fails the case.
 */
#include "pc/shell/SettingsText.h"

#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <map>
#include <string>

namespace {

using namespace std::string_literals;

// UTF-16 of ASCII text, little or big endian, with its byte order mark.
std::string Utf16(const std::string& ascii, bool little) {
    // The mark is FF FE for little endian and FE FF for big endian.
    std::string bytes = little ? "\xFF\xFE"s : "\xFE\xFF"s;
    // The high byte of an ASCII character is zero, so 'A' becomes 41 00 in little endian and 00 41
    // in big endian. The braces make a string of two characters; parentheses would take the first
    // argument as a count.
    for (const char c : ascii)
        bytes += little ? std::string{c, '\0'} : std::string{'\0', c};
    return bytes;
}

// The group is empty for the root, otherwise a path with its leading "/". Just one header is
// added, the group's own, so "/G" gives "[G]"; an entry that needs its parents' headers too comes
// from SettingsText::EntryOf. The line is the text to write, escapes included and without a line
// end.
SettingsText::Entry Entry(const std::string& group, const std::string& name, const std::string& line) {
    SettingsText::Entry entry{group, name, {}, line};
    if (!group.empty())
        entry.headers.push_back({group, "[" + group.substr(1) + "]"});
    return entry;
}

using Values = std::map<std::string, std::string>;

// Every entry that wxFileConfig reads from the text, by its path, without
// the leading "/"; messages counts what it reported meanwhile.
Values ToolkitValues(const std::string& text, int* messages = nullptr) {
    // Overriding DoLogRecord keeps the messages from being shown and counts them whatever their
    // level.
    struct Counter : wxLog {
        int count = 0;
        void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++count; }
    };
    Counter* counter = new Counter;
    // SetActiveTarget hands back the target in use without deleting it, so it can be put back
    // below.
    wxLog* before = wxLog::SetActiveTarget(counter);
    // The stream reads from the text's own memory and makes no copy, so the text has to outlive
    // it.
    wxMemoryInputStream stream(text.data(), text.size());
    // The constructor does the parsing, so messages about bad lines come up here, while the
    // counter is the active target.
    wxFileConfig config(stream, wxConvUTF8);
    // The counter must no longer be the active target when it is deleted, or later messages would
    // go to a dead object.
    wxLog::SetActiveTarget(before);
    if (messages != nullptr)
        *messages = counter->count;
    delete counter;
    // Otherwise Read would replace references such as $HOME in a value by the environment's, and
    // the map would differ from the text.
    config.SetExpandEnvVars(false);
    Values values;
    // A stack of absolute paths still to visit, starting at the root. Absolute paths keep SetPath
    // independent of the group visited before.
    std::vector<wxString> groups{"/"};
    while (!groups.empty()) {
        const wxString group = groups.back();
        groups.pop_back();
        config.SetPath(group);
        wxString name;
        long index = 0;
        // The key drops the leading slash: entry K of group "/G" becomes "G/K", and a root entry A
        // stays "A".
        for (bool more = config.GetFirstEntry(name, index); more; more = config.GetNextEntry(name, index))
            values[(group == "/" ? wxString() : group.Mid(1) + "/").utf8_string() + name.utf8_string()] =
                config.Read(name, wxString()).utf8_string();
        // Subgroups are pushed with their full path: "G" below "/" becomes "/G", and "Sub" below
        // that "/G/Sub".
        for (bool more = config.GetFirstGroup(name, index); more; more = config.GetNextGroup(name, index))
            groups.push_back((group == "/" ? group : group + "/") + name);
    }
    return values;
}

// Every entry that Python's configparser reads from the file, the root's
// entries in a section of their own, by section/key ("root/" left out).
Values ConfigParserValues(const std::string& bytes) {
    KdTest::TempFolder folder;
    const std::string file = folder.Write("settings.conf", bytes);
    // Python's configparser refuses a key ahead of the first header, hence the "[root]" line put
    // in front. Opening in text mode turns a lone carriage return and a CR LF into a line feed.
    // strict=False accepts repeated keys and sections, optionxform = str keeps the case of names,
    // and interpolation=None leaves percent signs alone.
    const std::string output = KdTest::CommandOutput(
        std::string(KD_PYTHON) +
        " -c \"import configparser, sys; c = configparser.ConfigParser(interpolation=None, strict=False); "
        "c.optionxform = str; c.read_string('[root]\\n' + open(sys.argv[1]).read()); "
        "[print((s + '/' if s != 'root' else '') + k + '=' + v) for s in c.sections() for k, v in "
        "c[s].items()]\" " +
        KdTest::ShellQuoted(file));
    Values values;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = output.substr(start, end - start);
        // The split is at the first "=", so a value may contain more of them.
        values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return values;
}

} // namespace

// Each change touches the lines of its entry; every other byte stays.
TEST(SettingsText, AChangeLeavesEveryOtherByteAsItWas) {
    const struct {
        const char* behaviour;
        // Texts with NUL bytes need the s suffix in the table, as a plain literal would end at the
        // first NUL when it becomes a std::string.
        std::string before;
        // The name is the unescaped one and the line the escaped one. In the padded case "a=b"
        // finds "  a\=b = 1", and the whole line is replaced by "a\=b=2", so the old padding goes.
        SettingsText::Entry set;
        // A new line copies the end of the line before it: in the mixed case M=3 follows "L=2\r\n"
        // and so gets a CR LF, although the header of its group ends in a lone CR.
        std::string after;
    } cases[] = {
        {"a value in the middle keeps the line ends", "A=1\r\n[G]\r\nK=old\r\nL=2\r\n",
         Entry("/G", "K", "K=new"), "A=1\r\n[G]\r\nK=new\r\nL=2\r\n"},
        {"the last of a repeated key is the one read", "[G]\nK=1\n[H]\nX=0\n[G]\nK=2\n",
         Entry("/G", "K", "K=3"), "[G]\nK=1\n[H]\nX=0\n[G]\nK=3\n"},
        {"a new key goes after its group's last entry", "[G]\nK=1\n; note\n\n[H]\nX=0\n",
         Entry("/G", "N", "N=5"), "[G]\nK=1\nN=5\n; note\n\n[H]\nX=0\n"},
        {"a new key of an empty group goes after its header", "[G]\n[H]\nX=0\n", Entry("/G", "N", "N=5"),
         "[G]\nN=5\n[H]\nX=0\n"},
        {"a root key goes before the first header", "# top\n[G]\nK=1\n", Entry("", "R", "R=x"),
         "# top\nR=x\n[G]\nK=1\n"},
        {"a new group goes at the end, which gets its line end", "A=1\n[G]\nK=1", Entry("/H", "N", "N=5"),
         "A=1\n[G]\nK=1\n[H]\nN=5\n"},
        {"bytes of another encoding and NUL bytes stay", "X=M\xFCller\n\0\0\0\n[G]\nK=1\n"s,
         Entry("/G", "K", "K=2"), "X=M\xFCller\n\0\0\0\n[G]\nK=2\n"s},
        {"a header without its bracket is no group", "[G]\nK=1\n[broken\nL=2\n", Entry("/G", "L", "L=3"),
         "[G]\nK=1\n[broken\nL=3\n"},
        {"escaped names and padded names are the toolkit's", "[G]\n  a\\=b = 1\n",
         Entry("/G", "a=b", "a\\=b=2"), "[G]\na\\=b=2\n"},
        {"a UTF-16 file stays UTF-16", Utf16("[G]\r\nK=1\r\n", true), Entry("/G", "K", "K=2"),
         Utf16("[G]\r\nK=2\r\n", true)},
        {"big endian too, a new line ended as the one before", Utf16("[G]\nK=1\n", false),
         Entry("/G", "N", "N=2"), Utf16("[G]\nK=1\nN=2\n", false)},
        {"a UTF-8 byte order mark stays in front", "\xEF\xBB\xBF[G]\nK=1\n", Entry("", "R", "R=x"),
         "\xEF\xBB\xBFR=x\n[G]\nK=1\n"},
        {"a lone carriage return ends a line", "A=1\r[Zeta]\rK=old\rL=2\r", Entry("/Zeta", "K", "K=new"),
         "A=1\r[Zeta]\rK=new\rL=2\r"},
        {"a new key after lone carriage returns ends as they do", "[G]\rK=1\r[Zeta]\rZ=1\r",
         Entry("/G", "N", "N=5"), "[G]\rK=1\rN=5\r[Zeta]\rZ=1\r"},
        {"mixed ends stay, a new line ended as the one before", "A=1\r\n[G]\rK=1\nL=2\r\n[H]\rX=0",
         Entry("/G", "M", "M=3"), "A=1\r\n[G]\rK=1\nL=2\r\nM=3\r\n[H]\rX=0"},
        {"carriage returns before a line feed are two ends", "[G]\r\rK=1\r\r\n[H]\rX=0\r",
         Entry("/G", "K", "K=2"), "[G]\r\rK=2\r\r\n[H]\rX=0\r"},
        {"UTF-16 with lone carriage returns", Utf16("[G]\rK=1\r[Zeta]\rZ=1", true), Entry("/G", "N", "N=2"),
         Utf16("[G]\rK=1\rN=2\r[Zeta]\rZ=1", true)},
    };
    for (const auto& c : cases) {
        SettingsText text(c.before);
        text.Set(c.set);
        EXPECT_EQ(text.Bytes(), c.after) << c.behaviour;
    }
}

TEST(SettingsText, ANestedGroupGetsTheHeadersTheFileLacks) {
    // EntryOf reads the entry together with the headers that lead to it, here two, so that Set can
    // write those the text lacks.
    const SettingsText::Entry entry = SettingsText::EntryOf("[Modules]\n[Modules/em]\nEnable=1\n");
    EXPECT_EQ(entry.group, "/Modules/em");
    EXPECT_EQ(entry.name, "Enable");
    ASSERT_EQ(entry.headers.size(), 2u);
    SettingsText empty("");
    empty.Set(entry);
    EXPECT_EQ(empty.Bytes(), "[Modules]\n[Modules/em]\nEnable=1\n");
    // The parent's header is already there, so just "[Modules/em]" is added, after the parent's
    // last entry.
    SettingsText parent("[Modules]\nX=1\n");
    parent.Set(entry);
    EXPECT_EQ(parent.Bytes(), "[Modules]\nX=1\n[Modules/em]\nEnable=1\n");
}

TEST(SettingsText, RemovalsTakeOutOnlyTheirLines) {
    SettingsText text("A=1\n[G]\nK=1\nL=2\nK=3\n[G/Sub]\nS=1\n[H]\nX=0\n");
    // Both lines of the repeated key go, K=1 and K=3. Leaving the first would bring the old value
    // 1 back to life.
    text.Remove("/G", "K");
    EXPECT_EQ(text.Bytes(), "A=1\n[G]\nL=2\n[G/Sub]\nS=1\n[H]\nX=0\n");
    // The subgroup "[G/Sub]" goes along with its parent, while "[H]" stays.
    text.RemoveGroup("/G");
    EXPECT_EQ(text.Bytes(), "A=1\n[H]\nX=0\n");
}

// What the toolkit parses: every line, in UTF-8.
TEST(SettingsText, TheDecodedTextHoldsEveryLineInUtf8) {
    // The encoding is decided line by line for text without a UTF-16 mark: FC alone is no UTF-8
    // and becomes C3 BC, while C3 BC on the next line is kept. In the UTF-16 case the units D83D
    // DE00 are one surrogate pair, U+1F600, which takes four bytes in UTF-8.
    const struct {
        const char* behaviour;
        std::string bytes;
        // A rejected line turns into an empty one, and so does the earlier of two equal keys, so
        // the seven lines of the last case remain seven. A last line without an end gets one.
        std::string decoded;
    } cases[] = {
        {"NUL bytes are left out, the lines after them kept", "A=1\n\0\0[G]\nK=2\0x\n"s, "A=1\n[G]\nK=2x\n"},
        {"a line that is no UTF-8 is Latin-1", "A=M\xFCller\nB=M\xC3\xBCller\n",
         "A=M\xC3\xBCller\nB=M\xC3\xBCller\n"},
        {"UTF-16 with a character beyond 16 bits",
         "\xFF\xFE"
         "A\0=\0\x3D\xD8\x00\xDE\r\0\n\0"s,
         "A=\xF0\x9F\x98\x80\n"},
        {"a lone surrogate is the replacement character", "\xFE\xFF\0A\0=\xDC\x00"s, "A=\xEF\xBF\xBD\n"},
        {"carriage returns end lines", "A=1\r\nB=2\r\n", "A=1\nB=2\n"},
        {"a lone carriage return ends a line, two of them an empty one too", "A=1\rB=2\r\rC=3",
         "A=1\nB=2\n\nC=3\n"},
        {"lines the toolkit would report reach it empty or cut",
         "A=1\nnot a setting\n[broken\n[G] junk\nK=1\nK=2\n; note\n", "A=1\n\n\n[G]\n\nK=2\n; note\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsText(c.bytes).Decoded(), c.decoded) << c.behaviour;
}

TEST(SettingsText, AVeryLongLineIsOneLine) {
    // 40 MiB in a single value: a reader with a fixed line buffer would split it and take the rest
    // for another line.
    const std::string value(40 * 1024 * 1024, 'v');
    SettingsText text("[Big]\nValue=" + value + "\nAfter=1\n");
    text.Set(Entry("/Big", "After", "After=2"));
    EXPECT_EQ(text.Bytes(), "[Big]\nValue=" + value + "\nAfter=2\n");
}

// The bytes of a change, read back by the toolkit and by Python's
// configparser, which ends lines as the toolkit does: every value of the
// file, the group after lone carriage returns among them.
TEST(SettingsText, EveryLineEndIsReadBackByTheToolkitAndByConfigParser) {
    const struct {
        const char* behaviour;
        std::string before;
        SettingsText::Entry set;
        Values values;
    } cases[] = {
        {"lone carriage returns",
         "A=1\r[Zeta]\rK=old\r[Other]\rX=0\r",
         Entry("/Zeta", "N", "N=new"),
         {{"A", "1"}, {"Zeta/K", "old"}, {"Zeta/N", "new"}, {"Other/X", "0"}}},
        {"carriage return and line feed",
         "A=1\r\n[Zeta]\r\nK=old\r\n",
         Entry("/Zeta", "K", "K=new"),
         {{"A", "1"}, {"Zeta/K", "new"}}},
        {"mixed ends",
         "A=1\r\n[G]\rK=1\nL=2\r\n[Zeta]\rX=0",
         Entry("/G", "M", "M=3"),
         {{"A", "1"}, {"G/K", "1"}, {"G/L", "2"}, {"G/M", "3"}, {"Zeta/X", "0"}}},
    };
    for (const auto& c : cases) {
        SettingsText text(c.before);
        text.Set(c.set);
        // The bytes and the decoded text must give the same values, as one is what the file holds
        // and the other what the toolkit is given.
        EXPECT_EQ(ToolkitValues(text.Bytes()), c.values) << c.behaviour;
        EXPECT_EQ(ToolkitValues(text.Decoded()), c.values) << c.behaviour;
        EXPECT_EQ(ConfigParserValues(text.Bytes()), c.values) << c.behaviour;
    }
}

// Lines the toolkit cannot take stay in the file as they are; what the
// toolkit parses of it gives the same values without a message.
TEST(SettingsText, UnparsableLinesAreKeptAndReachTheToolkitSilently) {
    // Four things here draw a message: a line without "=", a header without its bracket, text
    // after a header, and a repeated key.
    const std::string bytes = "A=1\nnot a setting\n[broken\n[G] junk\nK=1\nK=2\n";
    SettingsText text(bytes);
    text.Set(Entry("/G", "N", "N=3"));
    // N=3 lands below K=2, which shows that "[G] junk" still opens the group.
    EXPECT_EQ(text.Bytes(), "A=1\nnot a setting\n[broken\n[G] junk\nK=1\nK=2\nN=3\n");
    int raw = 0;
    int decoded = 0;
    const Values values = ToolkitValues(text.Decoded(), &decoded);
    EXPECT_EQ(ToolkitValues(text.Bytes(), &raw), values);
    EXPECT_EQ(values, (Values{{"A", "1"}, {"G/K", "2"}, {"G/N", "3"}}));
    // The raw bytes must cause messages, or the zero for the decoded text would prove nothing.
    EXPECT_GT(raw, 0);
    EXPECT_EQ(decoded, 0);
}
