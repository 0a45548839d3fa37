/*
 * Fills scan objects in memory, renders them with ScanInfoHtml and compares the result with
 * literal HTML, so tags, colours and row order are all part of what is fixed here. The version
 * text decides whether the sweep summary and the sweep tables appear, so tests set it before
 * rendering when they need those parts. Most tests look for a fragment, while two compare the
 * whole page or its whole end. One test reads the colours back from the page and measures their
 * contrast, and the last one checks that metadata of the wrong type throws.
 */
#include "pc/workspace/ScanInfoHtml.h"

#include "base/scan/Scan.h"
#include "base/scan/ScanVersions.h"
#include "pc/shell/ReadableColours.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <regex>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// The page up to its first heading row, for the test that compares the full text.
const std::string Head = "<html><body bgcolor='#FFFFFF'><font color='#000000' size='-1'>"
                         "<table width='100%' border='0' cellspacing=0 cellpadding=1><tbody>"
                         "<tr><td colspan='2'><h5>Scan file</h5></td></tr>";
// What the source part looks like without any metadata: the rows stay, with empty cells and 0
// channels.
const std::string EmptySource = "<tr><td colspan='2'></td></tr>"
                                "<tr><td colspan='2'><h5>Source (.zm)</h5></td></tr>"
                                "<tr><td>Name</td><td></td></tr>"
                                "<tr><td>Manufacturer</td><td></td></tr>"
                                "<tr><td>Serial No.</td><td></td></tr>"
                                "<tr><td>Channels</td><td>0</td></tr>"
                                "<tr><td colspan='2'></td></tr>"
                                "<tr><td colspan='2'>Version numbers:</td></tr>"
                                "<tr><td>HW_Version</td><td></td></tr>"
                                "<tr><td>SW_Version</td><td></td></tr>";

class ScanInfoHtmlTest : public ::testing::Test {
protected:
    // Sweep states are printed by name, such as sequence_overrun, so the enums are registered
    // before a test renders. This happens for every test, so registering must bear being repeated.
    ScanInfoHtmlTest() { HDF::RegisterEnums(); }
    // One X sweep: two sequences, the first with valid indices, two B-scans.
    void AddSweep(bool withStart) {
        Sweep sweep;
        sweep.dataState = HDF::DataState::sequence_overrun;
        // 280 scans are expected and the two sequences below hold 200 + 70 = 270.
        sweep.diagnostics.expectedAScanCount = 280;
        sweep.diagnostics.postConvEMSampleCount = 12;
        // Given with 3 before 1 on purpose: the page must list B-scan 1 first.
        sweep.diagnostics.postConvRadarSampleCounts = {{3, 270}, {1, 275}};
        // A sequence is its start, its number of A-scans and whether its indices are valid.
        sweep.diagnostics.aScanSequences = {{64, 200, true}, {9000, 70, false}};
        scan_.xSweeps.Add(sweep);
        // The metadata for the first X sweep is filed under "1", matching the label X1. A second
        // call would add a sweep but write to the same entry.
        Json::Value& meta = scan_.MetaData["RawData"]["X"]["1"];
        if (withStart)
            meta["StartTime"] = "12:00:01";
        meta["Duration"] = 7.9;
        meta["DurationUnit"] = "s";
    }
    HDF::Scan scan_;
};

TEST_F(ScanInfoHtmlTest, OldVersionShowsHeaderAndSourceOnly) {
    scan_.versionText = "1.0.3.1";
    scan_.userSettings.information["ScanName"] = "Wall";
    scan_.MetaData["RawData"]["Properties"]["DateTime"] = "2024-05-06 07:08:09";
    // The sweep is there to show that this version leaves it out of the page.
    AddSweep(true);
    // The whole page is compared, so an extra row or a changed space fails too.
    EXPECT_EQ(ScanInfoHtml(scan_), Head +
                                       "<tr><td>Scan name</td><td>Wall</td></tr>"
                                       "<tr><td>zscan version</td><td>1.0.3.1</td></tr>"
                                       "<tr><td>Recording timestamp</td><td>2024-05-06 07:08:09</td></tr>" +
                                       EmptySource + "</tbody></table></body></font></html>");
}

TEST_F(ScanInfoHtmlTest, VersionDecidesSummaryAndSweepTables) {
    const struct {
        const char* version;
        bool summary;
        bool tables;
    } cases[] = {{"1.0.3.1", false, false},
                 {"1.0.3.2", true, false},
                 {"1.0.3.4", true, true},
                 {"9.9.9.9", false, false}};
    for (const auto& c : cases) {
        // A scan of its own for each case. One empty sweep is enough to bring up both parts.
        HDF::Scan scan;
        scan.versionText = c.version;
        scan.xSweeps.Resize(1);
        const std::string page = ScanInfoHtml(scan);
        // "Sweeps:" occurs in the summary and the rule in the sweep tables, so they serve as
        // markers for the two parts.
        EXPECT_EQ(page.find("Sweeps:") != std::string::npos, c.summary) << c.version;
        EXPECT_EQ(page.find("<hr>") != std::string::npos, c.tables) << c.version;
    }
}

TEST_F(ScanInfoHtmlTest, SummaryCountsFilledAndCorruptSweeps) {
    scan_.versionText = "1.0.3.2";
    AddSweep(true);
    // Two empty Y sweeps and the overrun X sweep make the 3. None of them counts in the first
    // number, and only the overrun one is an error, so empty sweeps are neither good nor bad.
    scan_.ySweeps.Resize(2);
    EXPECT_NE(ScanInfoHtml(scan_).find("<tr><td colspan='2'></td></tr>"
                                       "<tr><td><b>Sweeps:</b></td><td>0 / 3</td></tr>"
                                       "<tr><td>Errors:</td><td bgcolor='#990000'><font color='#FFBB00'><b>1"
                                       "</b></font></td></tr><tr><td colspan='2'></td></tr></tbody></table>"),
              std::string::npos);
}

TEST_F(ScanInfoHtmlTest, SweepBlockWithTwoSequences) {
    scan_.versionText = "1.0.3.4";
    AddSweep(true);
    // Sequences are numbered from 0, while sweeps start at 1 and B-scans keep their own numbers.
    // The duration 7.9 is cut to 7, not rounded. The valid sequence is green and the invalid one
    // red.
    const std::string block =
        "<tr><td colspan='3'><hr></td></tr>"
        "<tr bgcolor='#990000'><td><font color='#FFBB00'><b>X1</b></font></td><td colspan='2'><font "
        "color='#FFBB00'><b>sequence_overrun</b></font></td></tr>"
        "<tr><td>Start/Duration:</td><td colspan='2'>12:00:01 / 7s</td></tr>"
        "<tr><td>Found sequences:</td><td colspan='2'>2</td></tr>"
        "<tr><td>Expected A-Scans:</td><td colspan='2'>280</td></tr>"
        "<tr><td colspan='3'>Post conv. radar samples:</td></tr>"
        "<tr><td colspan='3'>B-Scan 1 : 275</td></tr><tr><td colspan='3'>B-Scan 3 : 270</td></tr>"
        "<tr><td>Post conv. EM samples:</td><td colspan='2'>12</td></tr>"
        "<tr bgcolor='#00FF00'><td colspan='3' height=1></td></tr>"
        "<tr bgcolor='#006600'><td><font color='#00FF00'><b>Sequence 0</b></font></td><td colspan='2'><font "
        "color='#00FF00'>@64</font></td></tr>"
        "<tr bgcolor='#FFFFFF'><td><font color='#000000'>A-Scans: </font></td><td colspan='2'><font "
        "color='#000000'>200</font></td></tr>"
        "<tr bgcolor='#FFFFFF'><td><font color='#000000'>Indices:</font></td><td colspan='2'><font "
        "color='#000000'><b>ok</b></font></td></tr>"
        "<tr bgcolor='#FFBB00'><td colspan='3' height=1></td></tr>"
        "<tr bgcolor='#990000'><td><font color='#FFBB00'><b>Sequence 1</b></font></td><td colspan='2'><font "
        "color='#FFBB00'>@9000</font></td></tr>"
        "<tr bgcolor='#990000'><td><font color='#FFBB00'>A-Scans: </font></td><td colspan='2'><font "
        "color='#FFBB00'>70</font></td></tr>"
        "<tr bgcolor='#990000'><td><font color='#FFBB00'>Indices:</font></td><td colspan='2'><font "
        "color='#FFBB00'><b>invalid</b></font></td></tr>"
        "</tbody></table></body></font></html>";
    const std::string page = ScanInfoHtml(scan_);
    // Must be fatal: with a shorter page the subtraction below would wrap round and substr would
    // throw.
    ASSERT_GE(page.size(), block.size());
    EXPECT_EQ(page.substr(page.size() - block.size()), block);
}

TEST_F(ScanInfoHtmlTest, SweepWithoutStartTimeShowsPlaceholders) {
    scan_.versionText = "1.0.3.4";
    // The duration is still set here, yet it is replaced by dashes along with the missing start
    // time. The unit stays.
    AddSweep(false);
    EXPECT_NE(ScanInfoHtml(scan_).find("<td colspan='2'>--:--:-- / ----s</td>"), std::string::npos);
}

TEST_F(ScanInfoHtmlTest, ChecksumRowsOnlyWhenSetAndRedWhenTheyDiffer) {
    // The data checksums stay unset at first, so their rows must be missing. Values are printed as
    // lowercase hex without padding, so 0xABC becomes 0xabc.
    scan_.descriptionChecksumInFile = 0xABC;
    scan_.descriptionChecksumCalculated = 0x1F;
    const std::string page = ScanInfoHtml(scan_);
    EXPECT_NE(page.find("<tr><td>Metadata checksum file</td><td bgcolor='#990000'><font color='#FFBB00'>0xabc"
                        "</td></tr><tr><td>Metadata checksum calc</td><td bgcolor='#990000'><font "
                        "color='#FFBB00'>0x1f</td></tr><tr><td colspan='2'></td></tr>"),
              std::string::npos);
    EXPECT_EQ(page.find("Data checksum"), std::string::npos);

    // Equal values turn the row green. The same scan is rendered again, now with both kinds of
    // checksum.
    scan_.dataChecksumInFile = scan_.dataChecksumCalculated = 0x10;
    EXPECT_NE(ScanInfoHtml(scan_).find("<tr><td>Data checksum calc</td><td bgcolor='#006600'><font "
                                       "color='#00FF00'>0x10</td></tr>"),
              std::string::npos);
}

// Every text colour against the background colour given last before it: the
// judged rows (good and bad sweeps, sequences and checksums) and the page.
TEST_F(ScanInfoHtmlTest, EveryTextStandsOutFromItsBackground) {
    scan_.versionText = "1.0.3.4";
    AddSweep(true);
    scan_.descriptionChecksumInFile = 0xABC;
    scan_.descriptionChecksumCalculated = 0x1F;
    scan_.dataChecksumInFile = scan_.dataChecksumCalculated = 0x10;
    const std::string page = ScanInfoHtml(scan_);
    // Finds single-quoted six-digit colours. A colour written in another form would go unnoticed,
    // so this has to change together with the page's markup.
    const std::regex colour("(bgcolor|font color)='#([0-9A-Fa-f]{6})'");
    // Filled before the first text colour is met, because the body's background opens the page.
    std::string background;
    // A set, so repeated rows are measured once.
    std::set<std::pair<std::string, std::string>> pairs;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), colour); it != std::sregex_iterator();
         ++it) {
        if ((*it)[1] == "bgcolor")
            background = (*it)[2];
        else
            pairs.insert({background, (*it)[2]});
    }
    // Keeps the loop below from passing on too few pairs, as it would if the pattern stopped
    // matching.
    EXPECT_GE(pairs.size(), 3u) << "the page, good and bad rows";
    for (const auto& [face, text] : pairs) {
        const wxColour faceColour("#" + face), textColour("#" + text);
        EXPECT_GE(ContrastRatio(faceColour, textColour), MinimumTextContrast) << text << " on " << face;
    }
}

TEST_F(ScanInfoHtmlTest, FileTextsAreEscapedAndKeptAsUtf8) {
    scan_.versionText = "1.0.3.1";
    scan_.userSettings.information["ScanName"] = "<b>&'\"";
    Json::Value& attributes = scan_.MetaData["MeasurementSource"]["Attributes"];
    // The literal is split because f is a hex digit: written in one piece, it would be read as
    // part of the escape before it.
    attributes["SourceName"] = "Pr\xC3\xBC"
                               "fk\xC3\xB6rper";
    // A fractional channel count is cut, so 4.7 shows as 4.
    attributes["UsedChannels"] = 4.7;
    // Names are escaped as well as values, and the rows come out sorted, with "a" before "b<"
    // although it is added later. A boolean is printed as a word.
    attributes["VersionNumbers"]["b<"] = "2";
    attributes["VersionNumbers"]["a"] = true;
    const std::string page = ScanInfoHtml(scan_);
    EXPECT_NE(page.find("<td>Scan name</td><td>&lt;b&gt;&amp;&#39;&quot;</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>Name</td><td>Pr\xC3\xBC"
                        "fk\xC3\xB6rper</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>Channels</td><td>4</td>"), std::string::npos);
    EXPECT_NE(page.find("<tr><td>a</td><td>true</td></tr><tr><td>b&lt;</td><td>2</td></tr>"),
              std::string::npos);
}

TEST_F(ScanInfoHtmlTest, UnexpectedJsonTypesThrow) {
    // The plus signs turn the lambdas into plain function pointers, giving the list one element
    // type. The cases are a number as the date, a negative channel count and a channel count given
    // as text.
    for (const auto& set :
         {+[](Json::Value& m) { m["RawData"]["Properties"]["DateTime"] = 5; },
          +[](Json::Value& m) { m["MeasurementSource"]["Attributes"]["UsedChannels"] = -1; },
          +[](Json::Value& m) { m["MeasurementSource"]["Attributes"]["UsedChannels"] = "4"; }}) {
        HDF::Scan scan;
        set(scan.MetaData);
        // Any exception type will do, so callers should not rely on a particular one from this
        // test.
        EXPECT_ANY_THROW(ScanInfoHtml(scan));
    }
}

} // namespace
