#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/string.h>

#include <memory>
#include <utility>
#include <vector>

class wxFSFile;
class wxInputStream;
class wxMenu;

// Helpers every window class shares: the popup menus of the log view and the
// transfer panel's lists, the pictures and texts of "resources.zip" beside
// the program, and the camera view names.
//
// Nothing here reports an error: a missing archive or member, or a picture
// that does not decode, gives the empty text or the null image, bitmap or
// icon, and the caller shows nothing in its place.
//
//     auto* menu = CreateClearMenu();
//     PopupMenu(menu);
//     delete menu;

// Command ids of the list menus beyond the library's standard ones.
enum : int {
    ID_CLEAR_RECENT_LIST = 11401,
    ID_SCAN_DELETE_ALL = 10101,
    ID_SCAN_EDIT_COMMENT = 10102,
    ID_PROJECT_DELETE_ALL = 10201,
    ID_PROJECT_EDIT_INFORMATION = 10202,
    ID_PROJECT_REFRESH = 10206,
};

// New menus the caller owns.
wxMenu* CreateClearMenu();
wxMenu* CreateRecentListMenu();
wxMenu* CreateScanPopupMenu();
wxMenu* CreateProjectPopupMenu();

// The folder of the running program, where "resources.zip" lies.
wxString GetProgramFolder();
// The virtual file-system location of a member of an archive in a folder.
// The folder becomes a file URL first, so that "#", "%" and blanks in it
// cannot be taken for the archive separator or an escape.
wxString MakeResourceLocation(const wxString& folder, const wxString& archive, const wxString& member);

// The member opened for reading, or null. Needs the archive handler in the
// virtual file system (start-up installs it).
std::unique_ptr<wxFSFile> OpenResourceFile(const wxString& archive, const wxString& member,
                                           const wxString& folder = GetProgramFolder());
// The member's whole content decoded as UTF-8; empty when it cannot be read
// in full.
wxString ReadResourceText(const wxString& member, const wxString& folder = GetProgramFolder());
// The stream's whole content decoded as UTF-8; empty unless exactly the
// reported size could be read.
wxString ReadStreamText(wxInputStream& stream);
// ".png" and ".ico" members (written in small letters) decode; others give
// the null image.
wxImage GetResourceImage(const wxString& member, const wxString& folder = GetProgramFolder());
wxBitmap GetResourceBitmap(const wxString& member, const wxString& folder = GetProgramFolder());
wxIcon GetResourceIcon(const wxString& member, const wxString& folder = GetProgramFolder());

// The translated camera view names with their view numbers, made once.
using CameraViewNames = std::vector<std::pair<wxString, int>>;
const CameraViewNames& GetCameraViewNames();
