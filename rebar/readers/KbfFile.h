#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>

namespace MIREL {

// The knowledge base a user calibrated, travelling beside an SRD export as
// "ActKbase.kbf": a text form of the 13720-byte MR50 record.
namespace KbfFile {

constexpr const char* kFileName = "ActKbase.kbf";

// Fills base (13720 bytes, zeroed first) from the text. False on any
// missing or malformed line or a count beyond the record's room.
bool Parse(std::istream& stream, std::uint8_t* base);

// The knowledge-base file in the scan's own folder, whatever case a FAT
// drive gave its name; empty when there is none. No other folder is looked
// at.
std::filesystem::path Find(const std::string& scanPath);

} // namespace KbfFile

} // namespace MIREL
