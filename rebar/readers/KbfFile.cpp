/*
 * Reads a knowledge base from its text export into a binary block, and finds that export next to a
 * scan file. The parser walks the lines strictly in order: header, name, label, serial number,
 * counts, diameter names, diameters, depths, then seven blocks for each of two tables. Every step
 * consumes lines and the first mismatch ends the parse, so the order of the calls is the file
 * format. Values go into the caller's block as they are read, which means that a failed parse
 * leaves it partly filled.
 */
#include "rebar/readers/KbfFile.h"

#include "rebar/readers/TextScan.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

namespace MIREL::KbfFile {

namespace {

namespace KB = VKF::KnowledgeMR50;

constexpr std::uint32_t kFormatMajor = 1;
constexpr std::size_t kTextField = 15; // name and label: 15 characters and a NUL
constexpr std::size_t kSerialSize = 8;
constexpr std::size_t kTableBlocks = 7;

class KbfParser {
public:
    KbfParser(std::istream& stream, std::uint8_t* base) : reader_(stream), base_(base) {}

    bool Run() {
        // The block must have room for KB::kSize bytes. Zeroing it supplies the NULs after the
        // texts, which are copied without one.
        std::memset(base_, 0, KB::kSize);
        std::memcpy(base_ + KB::kTypeTag, "NONE", 4);
        std::uint32_t major = 0;
        std::uint32_t minor = 0;
        std::string serial;
        std::uint32_t diameters = 0;
        std::uint32_t depths = 0;
        // The conditions run from left to right and each Next moves on a line, so they cannot be
        // reordered. The major version must match; the minor one is read but not compared. Both
        // counts are checked against their limits before they are narrowed to a byte.
        if (!Mark('/') || !Next() || ScanLine(line_, "DateiFormat = KBF %u.%u", {&major, &minor}) != 2 ||
            major != kFormatMajor || !Section() || !Next() || !StoreText(KB::kName) || !Section() ||
            !Next() || !StoreText(KB::kLabel) || !Mark('-') || !Next() ||
            ScanLine(line_, "ScannerSeriennummer = %8s", {&serial}) != 1 || !Section() || !Next() ||
            ScanLine(line_, "%u", {&diameters}) != 1 || diameters > KB::kMaxDiameters || !Section() ||
            !Next() || ScanLine(line_, "%u", {&depths}) != 1 || depths > KB::kMaxDepths) {
            return false;
        }
        std::memcpy(base_ + KB::kSerialNumber, serial.data(), std::min(serial.size(), kSerialSize));
        base_[KB::kDiameterCount] = static_cast<std::uint8_t>(diameters);
        base_[KB::kDepthCount] = static_cast<std::uint8_t>(depths);
        // The lines carry the full number of columns whatever counts were read, so the maximum is
        // required here and not diameters or depths.
        if (!Section() || !Names() || !Section() || !Floats(KB::kDiameters, KB::kMaxDiameters) ||
            !Section() || !Floats(KB::kDepths, KB::kMaxDepths)) {
            return false;
        }
        for (const std::size_t table : {KB::kTableA, KB::kTableB}) {
            for (std::size_t m = 0; m < kTableBlocks; ++m) {
                if (!Section() || !Table(table, m)) {
                    return false;
                }
            }
        }
        // The closing separator is required, so a file cut off after its last row is rejected.
        return Mark('-');
    }

private:
    bool Next() { return reader_.Next(line_); }
    bool Mark(char mark) { return Next() && IsMarkLine(line_, mark); }
    // A separator and the comment that titles the next part.
    bool Section() { return Mark('-') && Mark('/'); }

    bool StoreText(std::size_t offset) {
        std::string_view text(line_);
        // Cut to 15 characters first, then trimmed, so blanks that the cut leaves at the end go
        // too. An empty line is accepted and leaves the field zero.
        text = text.substr(0, kTextField);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
            text.remove_suffix(1);
        }
        std::memcpy(base_ + offset, text.data(), text.size());
        return true;
    }

    // The words of the current line; the exports separate them by tabs.
    std::vector<std::string_view> Fields() const {
        std::vector<std::string_view> fields;
        std::string_view rest(line_);
        while (true) {
            const std::size_t begin = rest.find_first_not_of(" \t");
            if (begin == std::string_view::npos) {
                return fields;
            }
            rest.remove_prefix(begin);
            // The last word has no blank after it; the search then returns npos, which min brings
            // back to the end of the text.
            const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
            fields.push_back(rest.substr(0, end));
            rest.remove_prefix(end);
        }
    }

    bool Names() {
        if (!Next()) {
            return false;
        }
        const std::vector<std::string_view> fields = Fields();
        // Extra words on the line are tolerated and ignored, too few fail.
        if (fields.size() < KB::kMaxDiameters) {
            return false;
        }
        for (std::size_t j = 0; j < KB::kMaxDiameters; ++j) {
            std::string name;
            if (ScanLine(fields[j], "%8s", {&name}) != 1) {
                return false;
            }
            // One byte less than the field's size, so the zeroed block keeps a NUL after the
            // longest name.
            std::memcpy(base_ + KB::kDiameterNames + KB::kDiameterNameSize * j, name.data(),
                        std::min(name.size(), KB::kDiameterNameSize - 1));
        }
        return true;
    }

    // count floats of one line, stored one after the other from offset.
    bool Floats(std::size_t offset, std::size_t count) {
        return Next() && FloatsOfLine(count, [&](std::size_t i, float value) {
                   VKF::RecordFields::Store(base_, offset + 4 * i, value);
               });
    }

    template <typename Sink> bool FloatsOfLine(std::size_t count, Sink sink) const {
        const std::vector<std::string_view> fields = Fields();
        if (fields.size() < count) {
            return false;
        }
        // Each value is handed on before the next is read, so a bad fifth word leaves four values
        // already stored.
        for (std::size_t i = 0; i < count; ++i) {
            float value = 0.0F;
            if (ScanLine(fields[i], "%f", {&value}) != 1) {
                return false;
            }
            sink(i, value);
        }
        return true;
    }

    // Twenty depth rows of twelve diameters for one channel.
    bool Table(std::size_t table, std::size_t channel) {
        for (std::size_t k = 0; k < KB::kMaxDepths; ++k) {
            if (!Next() || !FloatsOfLine(KB::kMaxDiameters, [&](std::size_t j, float value) {
                    // The column is the diameter and the line is the depth; CellOffset takes them
                    // in that order, after the table and channel.
                    VKF::RecordFields::Store(base_, KB::CellOffset(table, channel, j, k), value);
                })) {
                return false;
            }
        }
        return true;
    }

    LineReader reader_;
    std::uint8_t* base_;
    std::string line_;
};

// Changes only the letters A to Z and leaves all other bytes alone, independent of the locale.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

bool Parse(std::istream& stream, std::uint8_t* base) { return KbfParser(stream, base).Run(); }

std::filesystem::path Find(const std::string& scanPath) {
    const std::size_t slash = scanPath.find_last_of("/\\");
    // The slash is kept, so "/scan" looks in "/" and not in an empty path. A bare file name looks
    // in the current folder.
    const std::filesystem::path folder = slash == std::string::npos ? "." : scanPath.substr(0, slash + 1);
    const std::filesystem::path exact = folder / kFileName;
    std::error_code error;
    // The exact spelling wins without listing the folder. With the error argument, a missing file
    // gives false here and throws nothing.
    if (std::filesystem::is_regular_file(exact, error)) {
        return exact;
    }
    // The first of several spellings in name order, so that a read does
    // not depend on the order the folder lists them.
    std::vector<std::filesystem::path> matches;
    const std::string wanted = Lower(kFileName);
    // A folder that cannot be opened ends the loop at once and counts as having no match.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (Lower(it->path().filename().string()) == wanted && it->is_regular_file(error)) {
            matches.push_back(it->path());
        }
    }
    std::sort(matches.begin(), matches.end());
    // An empty path tells the caller that there is no such file.
    return matches.empty() ? std::filesystem::path() : matches.front();
}

} // namespace MIREL::KbfFile
