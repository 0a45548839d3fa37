/*
 * Sends bytes through a stream pipeline whose stages come from MIME::AppendTransferStages for a
 * named encoding, and compares what reaches the target. A pipeline takes over its target stream
 * while it lives, so the tests keep it in an inner block and read the target after that block,
 * when the last bytes have been delivered.
 */
#include "ReportTestSupport.h"

#include "base/lua/report/PipelineStages.h"
#include "base/lua/report/TransferEncoding.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using ReportTest::RandomBytes;

// The data through the encoding's stages, written in pieces of the given
// size (0: in one piece), with the pipeline pumped after every piece.
std::string Encode(const std::string& encoding, const std::string& data, std::size_t piece = 0) {
    std::ostringstream out;
    {
        cxxext::basic_stream_pipeline<char> pipeline(out);
        MIME::AppendTransferStages(pipeline, encoding);
        // The step stays above zero for empty data too; then nothing is written and finish alone
        // runs.
        const std::size_t step = piece == 0 ? std::max<std::size_t>(data.size(), 1) : piece;
        for (std::size_t at = 0; at < data.size(); at += step) {
            pipeline.write(data.data() + at, static_cast<std::streamsize>(std::min(step, data.size() - at)));
            // Pumping between pieces makes a stage see its input cut at this point: in pieces of
            // one byte, base64 must hold back bytes until three are together.
            pipeline.pump(true);
        }
        pipeline.finish();
    }
    return out.str();
}

TEST(StreamPipeline, EncodingsGiveTheDesignedBytes) {
    const std::string line76(76, 'A');
    struct Case {
        const char* behaviour;
        const char* encoding;
        std::string input;
        std::string expected;
    } cases[] = {
        {"base64 of nothing is nothing", "base64", "", ""},
        {"three bytes make four characters", "base64", "Man", "TWFu\n"},
        {"two bytes end with one pad", "base64", "Ma", "TWE=\n"},
        {"one byte ends with two pads", "base64", "M", "TQ==\n"},
        {"57 bytes fill exactly one line", "base64", std::string(57, '\0'), line76 + "\n"},
        {"58 bytes start a second line", "base64", std::string(58, '\0'), line76 + "\nAA==\n"},
        {"a run of line breaks becomes one CR LF", "8bit", "a\r\n\r\nb", "a\r\nb"},
        {"a closing LF becomes CR LF", "8bit", "a\n", "a\r\n"},
        {"lone CR and lone LF become CR LF", "8bit", "a\rb\nc", "a\r\nb\r\nc"},
        {"text without breaks passes unchanged", "8bit", "abc", "abc"},
        {"8bit of nothing is nothing", "8bit", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.encoding, c.input), c.expected) << c.behaviour;
}

TEST(StreamPipeline, RunSplitAcrossWritesIsReplacedOnce) {
    std::ostringstream out;
    {
        cxxext::basic_stream_pipeline<char> pipeline(out);
        MIME::AppendTransferStages(pipeline, "8bit");
        // The CR ends one write and the LF begins the next. Replacing them apart would print two
        // CR LF, so the stage must remember the run.
        pipeline << "a\r";
        pipeline.pump(true);
        pipeline << "\nb\n\nc";
        pipeline.pump(true);
    }
    EXPECT_EQ(out.str(), "a\r\nb\r\nc");
}

TEST(StreamPipeline, EightBitSplitAtEveryPositionMatchesWhole) {
    const std::string text = "line\r\n\r\nnext\n\n\ncr\ronly\r\r\n end\n";
    const std::string whole = Encode("8bit", text);
    EXPECT_EQ(whole, "line\r\nnext\r\ncr\r\nonly\r\n end\r\n");
    // Both ends are included, which leaves one side empty. A split at 5 falls between the first CR
    // and its LF.
    for (std::size_t split = 0; split <= text.size(); ++split) {
        std::ostringstream out;
        {
            cxxext::basic_stream_pipeline<char> pipeline(out);
            MIME::AppendTransferStages(pipeline, "8bit");
            pipeline << text.substr(0, split);
            pipeline.pump(true);
            pipeline << text.substr(split);
        }
        EXPECT_EQ(out.str(), whole) << "split at " << split;
    }
}

TEST(StreamPipeline, TargetStreamFeedsThePipelineWhileItLives) {
    std::ostringstream out;
    out << "before ";
    {
        cxxext::basic_stream_pipeline<char> pipeline(out);
        MIME::AppendTransferStages(pipeline, "base64");
        // Written to the target itself, yet it comes out as TWFu: the pipeline stands in front of
        // the target until the block ends.
        out << "Man";
    }
    out << " after";
    EXPECT_EQ(out.str(), "before TWFu\n after");
}

TEST(StreamPipeline, FailingSinkLeavesTargetFailed) {
    // A stream buffer that takes nothing, like a full disk.
    struct RefusingBuffer : std::streambuf {
        // With no buffer space of its own, the stream buffer asks overflow to take characters, and
        // eof reports failure.
        int_type overflow(int_type) override { return traits_type::eof(); }
    } refusing;
    std::ostream out(&refusing);
    {
        cxxext::basic_stream_pipeline<char> pipeline(out);
        MIME::AppendTransferStages(pipeline, "base64");
        pipeline << "data";
    }
    EXPECT_TRUE(out.bad());
}

// Python's encodebytes gives the same text as the "base64" transfer encoding:
// standard base64 in lines of 76 characters, each ended by LF.
TEST(StreamPipeline, Base64MatchesPython) {
    ReportTest::TempFolder folder;
    // 24576 divides by three and needs no padding; one byte more leaves a remainder and ends in
    // two pads.
    const std::size_t sizes[] = {0, 1, 2, 57, 58, 24576, 24577, 100000};
    const std::size_t pieces[] = {0, 1000, 1};
    for (const std::size_t size : sizes) {
        const std::string data = RandomBytes(size, static_cast<unsigned>(size) + 7);
        const std::string name = std::to_string(size);
        ReportTest::WriteFile(folder.Path() / (name + ".bin"), data);
        for (const std::size_t piece : pieces)
            ReportTest::WriteFile(folder.Path() / (name + "." + std::to_string(piece) + ".b64"),
                                  Encode("base64", data, piece));
    }
    // The script gets the number of encoded files: eight sizes times three piece lengths make 24.
    // Changing the length of either list changes this argument.
    EXPECT_EQ(ReportTest::RunProgram({KD_PYTHON, KdTest::SourcePath("tests/base/lua/report/check_base64.py"),
                                      folder.Path().string(), "24"}),
              0);
}

} // namespace
