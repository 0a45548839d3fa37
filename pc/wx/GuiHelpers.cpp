/*
 * Builds the popup menus, reads texts and pictures out of the resource archive, and keeps the
 * table of camera view names. A resource request turns folder, archive and member into one
 * location, opens it through wxWidgets' virtual file system and decodes the stream. Pictures pass
 * through a chain in which the icon is made from the bitmap and the bitmap from the image, and
 * each stage passes a failure on as its own null object.
 */
#include "pc/wx/GuiHelpers.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/stdpaths.h>
#include <wx/stream.h>

#include <vector>

namespace {

constexpr const char* kArchiveName = "resources.zip";

// The three clipboard items shared by the scan and project menus.
void AppendClipboardItems(wxMenu* menu) {
    menu->Append(wxID_CUT, _("C&ut\tCtrl+X"), _("Cut the selected scan to the clipboard"));
    menu->Append(wxID_COPY, _("&Copy\tCtrl+C"), _("Copy the actual visualization image to the clipboard"));
    menu->Append(wxID_PASTE, _("&Paste\tCtrl+V"), _("Paste a scan from the clipboard"));
}

// The invalid type doubles as the answer "not supported", which lets GetResourceImage stop before
// it opens the archive.
wxBitmapType ImageTypeOf(const wxString& member) {
    if (member.EndsWith(".ico"))
        return wxBITMAP_TYPE_ICO;
    if (member.EndsWith(".png"))
        return wxBITMAP_TYPE_PNG;
    return wxBITMAP_TYPE_INVALID;
}

} // namespace

wxMenu* CreateClearMenu() {
    auto* menu = new wxMenu;
    menu->Append(wxID_CLEAR, _("&Clear"));
    return menu;
}

wxMenu* CreateRecentListMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_CLEAR_RECENT_LIST, _("&Clear Recent List"));
    return menu;
}

wxMenu* CreateScanPopupMenu() {
    auto* menu = new wxMenu;
    menu->Append(wxID_OPEN, _("Open"));
    menu->AppendSeparator();
    AppendClipboardItems(menu);
    menu->AppendSeparator();
    menu->Append(wxID_DELETE, _("&Delete\tDel"));
    menu->Append(ID_SCAN_DELETE_ALL, _("Delete &All"));
    menu->AppendSeparator();
    menu->Append(ID_SCAN_EDIT_COMMENT, _("Edit &Comment..."));
    return menu;
}

// Open, Delete and the clipboard items carry the same ids as in the scan menu, so a handler cannot
// tell the two lists apart by those ids. The ids for deleting all entries do differ.
wxMenu* CreateProjectPopupMenu() {
    auto* menu = new wxMenu;
    menu->Append(wxID_NEW, _("&New..."));
    menu->AppendSeparator();
    menu->Append(wxID_OPEN, _("Open"));
    menu->AppendSeparator();
    AppendClipboardItems(menu);
    menu->AppendSeparator();
    menu->Append(wxID_DELETE, _("&Delete\tDel"));
    menu->Append(ID_PROJECT_DELETE_ALL, _("Delete &All"));
    menu->AppendSeparator();
    menu->Append(ID_PROJECT_EDIT_INFORMATION, _("Edit &Information..."));
    menu->Append(ID_PROJECT_REFRESH, _("Refresh"));
    return menu;
}

wxString GetProgramFolder() { return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath(); }

wxString MakeResourceLocation(const wxString& folder, const wxString& archive, const wxString& member) {
    // The part after "#zip:" names the member inside the archive; for "a.png" the location ends in
    // "resources.zip#zip:a.png" when that archive is asked for.
    return wxFileSystem::FileNameToURL(wxFileName(folder, archive)) + "#zip:" + member;
}

std::unique_ptr<wxFSFile> OpenResourceFile(const wxString& archive, const wxString& member,
                                           const wxString& folder) {
    wxFileSystem fileSystem;
    return std::unique_ptr<wxFSFile>(
        fileSystem.OpenFile(MakeResourceLocation(folder, archive, member), wxFS_READ));
}

wxString ReadStreamText(wxInputStream& stream) {
    const wxFileOffset size = stream.GetLength();
    // The stream must know its length and be able to go back to its start; a negative length or a
    // refused seek gives the empty text.
    if (size < 0 || stream.SeekI(0) == wxInvalidOffset)
        return wxString();
    // The extra byte keeps the buffer non-empty even for a stream of length 0.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
    stream.Read(buffer.data(), static_cast<std::size_t>(size));
    // Reaching the end is no failure here, since the read asks for everything up to it.
    if (stream.GetLastError() != wxSTREAM_NO_ERROR && stream.GetLastError() != wxSTREAM_EOF)
        return wxString();
    if (stream.LastRead() != static_cast<std::size_t>(size))
        return wxString();
    // The length is passed explicitly, so the terminating zero is not part of the text. Bytes that
    // are not valid UTF-8 give an empty string.
    return wxString::FromUTF8(buffer.data(), static_cast<std::size_t>(size));
}

wxString ReadResourceText(const wxString& member, const wxString& folder) {
    const std::unique_ptr<wxFSFile> file = OpenResourceFile(kArchiveName, member, folder);
    // The stream belongs to the file object, so the file must stay alive until the reading is
    // done.
    wxInputStream* stream = file ? file->GetStream() : nullptr;
    return stream ? ReadStreamText(*stream) : wxString();
}

wxImage GetResourceImage(const wxString& member, const wxString& folder) {
    const wxBitmapType type = ImageTypeOf(member);
    if (type == wxBITMAP_TYPE_INVALID)
        return wxNullImage;
    const std::unique_ptr<wxFSFile> file = OpenResourceFile(kArchiveName, member, folder);
    wxInputStream* stream = file ? file->GetStream() : nullptr;
    if (!stream)
        return wxNullImage;
    wxImage image;
    // wxImage decodes only with a handler registered for the type, so the PNG and ICO handlers
    // must be added before the first call.
    if (!image.LoadFile(*stream, type) || !image.IsOk())
        return wxNullImage;
    return image;
}

wxBitmap GetResourceBitmap(const wxString& member, const wxString& folder) {
    const wxImage image = GetResourceImage(member, folder);
    // Checked first because a bitmap must not be constructed from an invalid image.
    if (!image.IsOk())
        return wxNullBitmap;
    wxBitmap bitmap(image);
    return bitmap.IsOk() ? bitmap : wxNullBitmap;
}

wxIcon GetResourceIcon(const wxString& member, const wxString& folder) {
    const wxBitmap bitmap = GetResourceBitmap(member, folder);
    if (!bitmap.IsOk())
        return wxNullIcon;
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon.IsOk() ? icon : wxNullIcon;
}

const CameraViewNames& GetCameraViewNames() {
    static CameraViewNames names;
    // Filled on the first call with the language then in force, so set the locale before that; a
    // later change of language does not alter the names.
    if (names.empty()) {
        // wxTRANSLATE only marks the texts for the message catalogue; wxGetTranslation below looks
        // them up. The position is the view number: "Top" is 0, "Left" 2 and "Custom View" 9, so
        // reordering the list renumbers the views.
        const char* keys[] = {wxTRANSLATE("Top"),
                              wxTRANSLATE("Front"),
                              wxTRANSLATE("Left"),
                              wxTRANSLATE("Right"),
                              wxTRANSLATE("Back"),
                              wxTRANSLATE("Diagonal front/left"),
                              wxTRANSLATE("Diagonal front/right"),
                              wxTRANSLATE("Diagonal back/left"),
                              wxTRANSLATE("Diagonal back/right"),
                              wxTRANSLATE("Custom View")};
        // The bound must match the number of keys above.
        for (int view = 0; view < 10; ++view)
            names.emplace_back(wxGetTranslation(keys[view]), view);
    }
    return names;
}
