#pragma once

#include <wx/image.h>
#include <wx/string.h>

// An image of the program's resources, by its name in the resource folder
// beside the program ("res/..."); an invalid image when it cannot be loaded.
wxImage TransferResourceImage(const wxString& name);
