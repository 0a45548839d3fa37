#pragma once

#include <string>
#include <vector>

// A settings file as the lines it is made of, each kept as the bytes it was
// read as: a change puts in or takes out the lines of the entries it names and
// leaves every other byte of the file as it was, whatever another program or a
// damaged disk left there (NUL bytes, a foreign encoding, very long lines).
//
// The file is UTF-16 (little or big endian) when it starts with that byte
// order mark, else bytes: a line that is valid UTF-8 is read as such, any
// other line as Latin-1. New lines are written in the file's encoding with the
// line end of the line before them.
//
// Lines end where the toolkit ends them: at "\r\n", "\n" and a lone "\r".
// Lines are read by the toolkit's configuration-file rules: "[group]" opens a
// group (a path from the root, "/" between its parts), "name=value" is an
// entry of the group open at that line, a backslash takes the next character
// of a group or entry name as it is; anything else is a comment. Groups and
// names are compared as absolute paths ("/Positions", "" for the root).
class SettingsText {
public:
    // An entry line as the toolkit writes it, with the headers it writes
    // before it: of its group and of each group above it, outermost first.
    struct Header {
        std::string group;
        std::string line;
    };
    struct Entry {
        std::string group;
        std::string name;
        std::vector<Header> headers; // none for an entry of the root
        std::string line;
    };

    explicit SettingsText(const std::string& bytes);

    // The one entry of a text that holds one value, as the toolkit writes a
    // file of one value (UTF-8).
    static Entry EntryOf(const std::string& written);

    // The file's text in UTF-8, lines ended by "\n", NUL characters left out,
    // and what the toolkit cannot parse or would report (a line that is no
    // entry, header or comment, text after a header, an entry repeated
    // before its last line) left out of its line: what the toolkit parses
    // without a message. Logs once in the process that there were such lines.
    std::string Decoded() const;
    std::string Bytes() const;

    // Replaces the entry's line that the toolkit reads (the last of its name
    // in its group), else adds the line at the end of its group, else the
    // group with it at the end of the file, after the headers of the groups
    // above it that the file lacks.
    void Set(const Entry& entry);
    // Takes out every line of the entry.
    void Remove(const std::string& group, const std::string& name);
    // Takes out the group and its subgroups, with every line in them.
    void RemoveGroup(const std::string& group);

private:
    enum class Encoding { Bytes, Utf16LittleEndian, Utf16BigEndian };
    enum class Kind { Comment, Header, Entry };
    struct Line {
        std::string body; // as in the file, without the line end
        std::string end;  // "\n", "\r\n" or "\r" in the file's encoding; "" for a last line without one
        std::string text; // the body in UTF-8, NUL characters left out
        Kind kind = Kind::Comment;
        std::string group; // the group the line opens or belongs to
        std::string name;  // of an entry
    };

    // Reads the kind, group and name of a line from its text; group is the
    // group open before it.
    static void Classify(Line& line, const std::string& group);
    std::string Decode(const std::string& body) const;
    std::string Encode(const std::string& utf8) const;
    bool HasHeader(const std::string& group) const;
    // Puts a line of the given UTF-8 text before the line at, ended as the
    // line before it is; a last line without an end gets one.
    void Insert(std::size_t at, const std::string& text, const std::string& group);

    Encoding encoding_ = Encoding::Bytes;
    std::string byteOrderMark_;
    std::vector<Line> lines_;
};
