#pragma once

#include <wx/string.h>

// Process-wide, the one place of the option that the transfer panel loads and
// saves as "EmbedRawScanFile": while set, a conversion also stores the raw
// file's bytes in the new scan file ("/Measuring/RawData/ScannerFile").
extern bool EmbedRawScanFile;

// Converts a raw file into a .zscan file of the same name beside it and
// deletes the raw file; returns the new file name, or the given one when the
// file is not raw, its folder is not writable or the conversion failed. An
// existing .zscan file is replaced only by a complete, verified conversion.
wxString ConvertRawScanFile(const wxString& fileName);

// Converts a raw file into the target without deleting anything; any other
// file is copied. Without overwrite an existing target makes it fail. The
// target appears only when the whole conversion or copy succeeded.
bool ConvertRawScanFileTo(const wxString& rawFile, const wxString& targetFile, bool overwrite);
