#pragma once

#include <wx/string.h>

#include <string>

// Name rules shared by scans, projects and project containers.

// 1 radar file (zscan, zm), 2 rebar-scanner file (vkf), 0 other.
int ScanKindFromName(const wxString& name);
// From the device's naming, whose second letter tells the recording: 1 quick
// (Q), 2 image (S), 3 block (B), 0 unknown.
int ScanTypeFromName(const wxString& name);
// Every character outside A-Z, a-z, 0-9 and "_" becomes "_"; the length stays.
wxString SanitizeName(const wxString& text);
// Extension zscan, zm or vkf, in any case.
bool IsScanFileName(const wxString& name);
// Extension zm, in any case.
bool IsRawScanFile(const wxString& path);
// The note a converted file carries: "Converted by <application> V<version>".
std::string MakeConvertedByText();
