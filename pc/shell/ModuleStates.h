#pragma once

#include <wx/string.h>

class wxConfigBase;

namespace App {
class Module;
}

// The enabled flag of a module is stored as a bool under
// "<group>/<key>/Enable", the key being App::Module::GetKey('_'), e.g.
// "Modules/kd700_em_data/Enable".

// Restores the stored flag into the entry without any event (it stays off
// while the module is unavailable). False when no valid flag is stored; the
// entry is then left as it is.
bool ReadModuleStates(wxConfigBase& config, const wxString& group, App::Module& entry);

// Stores the entry's enabled flag and flushes it to the file; false when
// either failed.
bool WriteModuleStates(wxConfigBase& config, const wxString& group, const App::Module& entry);
