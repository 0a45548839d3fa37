/*
 * Builds container bytes in memory and checks how the readers accept or refuse them. Header, Chunk
 * and JsonForm assemble the bytes, and Reading wraps them in a stream and a ZemfInput for the
 * parser under test. Because the layout is built by hand, the offsets in the expected messages can
 * be worked out from the sizes of the parts. Reading a form and judging its checksum are separate
 * steps: the form comes back with its sums, and Verify throws if they differ.
 */
#include "base/scan/FileExceptions.h"
#include "base/zemf/ZemfChecksum.h"
#include "base/zemf/ZemfChunk.h"
#include "base/zemf/ZemfFileHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sstream>

// The container's header, chunks and checksums on hand-made bytes.
namespace {

// Four bytes of magic, two fixed bytes, a two-character mark and a four-byte length in the
// machine's own byte order make 12 bytes. The length is only a claim; no data of that size
// follows.
std::string Header(const char* magic, const char* mark, std::uint32_t length) {
    std::string bytes(magic, 4);
    bytes += std::string("\x7f\x01", 2) + mark;
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    return bytes;
}

// The order of the members matters: stream must exist before input is built on it. Init switches
// on stream exceptions in between, so a failed read throws instead of passing unnoticed.
struct Reading {
    std::istringstream stream;
    ZemfInput input;
    explicit Reading(const std::string& bytes) : stream(bytes), input(Init(stream), bytes.size()) {}
    static std::istream& Init(std::istringstream& stream) {
        stream.exceptions(std::ios::failbit | std::ios::badbit);
        return stream;
    }
};

struct HeaderCase {
    const char* behaviour;
    std::string bytes;
    std::optional<std::string> error; // the message, or nothing when the header passes
};

TEST(ZemfContainer, FileHeader) {
    const HeaderCase cases[] = {
        {"length 25 passes", Header("ZEMF", "10", 25), std::nullopt},
        {"length 24 is too short", Header("ZEMF", "10", 24), "File is not a ZEMF"},
        {"format mark 11 is refused", Header("ZEMF", "11", 1000), "File is not a ZEMF"},
        {"another magic is refused with the same reason", Header("ZEMf", "10", 1000), "File is not a ZEMF"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.behaviour);
        Reading reading(c.bytes);
        try {
            // The end is 12, the full size of the hand-made header. The check after it fails any
            // row that expected a refusal but got through.
            EXPECT_EQ(ZemfFileHeader::Read(reading.input).end, 12u);
            EXPECT_FALSE(c.error.has_value());
        } catch (const InvalidScannerFileException& e) {
            // Guards the dereference below: a header that should pass but is refused stops here.
            ASSERT_TRUE(c.error.has_value());
            EXPECT_EQ(e.what(), *c.error);
        }
    }
}

// A tag, a four-byte size and the data, without padding. Tag JSON with the three bytes of "{}" and
// its NUL gives 4 + 4 + 3 = 11 bytes.
std::string Chunk(const std::string& tag, const std::string& data) {
    const auto size = static_cast<std::uint32_t>(data.size());
    return tag + std::string(reinterpret_cast<const char*>(&size), 4) + data;
}

std::string JsonForm(const std::string& json, std::uint32_t checksum) {
    const std::string sum(reinterpret_cast<const char*>(&checksum), 4);
    // The explicit length 6 keeps the NUL after UTF-8. The parts before the JSON text add up to 8
    // + 4 for FORM and its type, 8 + 4 for PROP and INFO, 14 for TENC, 12 for CS32 and 8 for the
    // JSON tag and size, so the text starts at offset 58.
    return Chunk("FORM", "IDSC" + Chunk("PROP", "INFO" + Chunk("TENC", std::string("UTF-8\0", 6)) +
                                                    Chunk("CS32", sum) + Chunk("JSON", json + '\0')));
}

TEST(ZemfContainer, JsonFormChecksum) {
    const std::string json = "{\"a\":1}";
    // The sum covers the text without its closing NUL.
    const std::uint32_t good = Cs32(std::as_bytes(std::span(json)));
    struct Case {
        const char* behaviour;
        std::uint32_t stored;
        bool fails;
        std::uint32_t calculated;
    } cases[] = {
        {"a matching sum passes", good, false, good},
        {"a stored 0 is never compared", 0, false, 0},
        {"a differing sum fails", good + 1, true, good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // The extra bytes show that reading stops at the form's end and not at the end of the
        // input.
        Reading reading(JsonForm(json, c.stored) + "tail");
        const ZemfJsonForm form = ZemfChunk::ReadJsonForm("IDSC", reading.input);
        EXPECT_EQ(form.json, json);
        EXPECT_EQ(form.textEncoding, "UTF-8");
        EXPECT_EQ(form.checksums.calculated, c.calculated);
        EXPECT_EQ(reading.input.Position(), JsonForm(json, 0).size()); // at the form's end
        if (c.fails)
            EXPECT_THROW(form.checksums.Verify(), InconsistentDataException);
        else
            EXPECT_NO_THROW(form.checksums.Verify());
    }
}

TEST(ZemfContainer, WrongTagAndTruncatedChunk) {
    Reading wrongTag(JsonForm("{}", 0));
    try {
        ZemfChunk::ReadJsonForm("META", wrongTag.input);
        FAIL() << "no exception";
    } catch (const InvalidScannerFileException& e) {
        // The form type follows the FORM tag and its size, hence offset 4 + 4 = 8.
        EXPECT_STREQ(e.what(), "Form type \"META\" expected at offset 8");
    }
    const std::string form = JsonForm("{}", 0);
    // The whole form has 61 bytes. Of the three from offset 58 on, only the first is left, while
    // the chunk still claims three.
    Reading truncated(form.substr(0, form.size() - 2)); // the JSON text loses its NUL
    try {
        ZemfChunk::ReadJsonForm("IDSC", truncated.input);
        FAIL() << "no exception";
    } catch (const InvalidScannerFileException& e) {
        EXPECT_STREQ(e.what(),
                     "Scanner file is cut short: text at offset 58 has no end before the end of the file");
    }
}

TEST(ZemfContainer, Cs32WrapsAndContinues) {
    const std::string bytes(0x1000001, '\xff'); // 255 * 0x1000001 passes 2^32
    const std::uint32_t whole = Cs32(std::as_bytes(std::span(bytes)));
    EXPECT_EQ(whole, static_cast<std::uint32_t>(255ull * 0x1000001ull));
    const auto all = std::as_bytes(std::span(bytes));
    // Passing the sum of the first 1000 bytes as the start value for the rest must give the sum of
    // the whole, so data can be summed in blocks.
    EXPECT_EQ(Cs32(all.subspan(1000), Cs32(all.first(1000))), whole);
}

} // namespace
