#pragma once

#include <string>

namespace HDF {

// What a settings save may do. A save never silently replaces a file that
// another writer saved since the document read or wrote it: it is refused
// until the user chooses to write unchecked.
enum class SaveKind {
    Checked,       // writes, also what the file holds already
    OnlyIfChanged, // writes only what changed since the document read,
                   // wrote or took its settings as stored
    Unchecked,     // writes over whatever version the file is by now
};

// What became of a settings save.
struct SaveResult {
    enum class Outcome { Saved, Unchanged, ChangedElsewhere, Failed };
    Outcome outcome = Outcome::Failed;
    // Why it was refused or failed (a disk without room for the new file,
    // say); empty otherwise.
    std::string why;
    // The file holds the document's settings.
    explicit operator bool() const { return outcome == Outcome::Saved || outcome == Outcome::Unchanged; }
};

} // namespace HDF
