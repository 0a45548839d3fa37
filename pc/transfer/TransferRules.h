#pragma once

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/dnd.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Project;
class Scan;

// The transfer panel's decisions that need no window: list orders, the
// rebuild of the device choice and the checks of a new archive folder.

// Orders by a list column: negative, 0 or positive; a missing item compares
// equal. Texts compare without case; a scan without a valid date sorts
// before every dated one.
int CompareProjects(const std::shared_ptr<Project>& a, const std::shared_ptr<Project>& b, int column);
int CompareScans(const std::shared_ptr<Scan>& a, const std::shared_ptr<Scan>& b, int column);

// The device choice rebuilt from the watcher's prepared roots: the roots (with
// their labels), then "-", then the preparing entry.
struct DeviceChoiceEntry {
    wxString text;
    std::optional<wxString> root; // none for "-" and the preparing entry
};

struct DeviceChoicePlan {
    std::vector<DeviceChoiceEntry> entries;
    int dashIndex = -1;
    // The text to select afterwards (and whose root to select); none when
    // nothing is to happen.
    std::optional<wxString> select;
};

// previousRoots are the roots listed before, selectedText the text that was
// selected (empty when none); label gives a root's volume label or "". A
// chosen drive that went leaves the first drive still there chosen, "-"
// only when none is.
DeviceChoicePlan PlanDeviceChoice(const wxArrayString& previousRoots, const wxArrayString& roots,
                                  const wxString& selectedText, const wxString& prepareText,
                                  const std::function<wxString(const wxString&)>& label);

// True when both name the same existing folder, however they are spelt.
bool IsSameFolder(const wxString& a, const wxString& b);

// What becomes of a folder typed or chosen as the archive.
struct ArchiveFolderCheck {
    enum class Result { Unchanged, Accepted, Nested };
    Result result = Result::Accepted;
    wxString folder; // the folder to use: a "Projects" folder gives its parent
};

ArchiveFolderCheck CheckArchiveFolder(const wxString& text, const wxString& currentArchivePath);

// What the archive scan list's tool tip shows for a scan: in report view its
// comment, cut to 47 characters and "..." when longer than 50; with large
// previews its date and time (when valid) followed by the whole comment.
wxString ScanToolTip(const wxString& comment, const wxDateTime& date, bool largePreviews);

// A drag over one of the panel's lists. Only drags that started in the panel
// are taken; between the device and the archive a move needs Shift, as a
// scanner's scans are not to leave the stick by a plain drag.
struct DragOver {
    bool panelDrag = true;       // a drag started in the panel runs
    bool ontoSourceList = false; // the list the drag started from
    bool otherSide = false;      // the target list belongs to the other side
    bool scans = false;          // scans are dragged, else projects
    bool ontoProjects = false;   // the target is a project list
    bool rowUnderMouse = true;   // scans onto a project list: a row is there
    bool ontoOwnProject = false; // ... and it is the project they come from
    bool shift = false;
};

wxDragResult DropAnswer(const DragOver& drag, wxDragResult proposed);

// The Tab cycle of the page: its controls in the order they read, left to
// right and top to bottom, each reachable or not (hidden, disabled). The
// next reachable one after the current in the direction, round the end;
// -1 when none is. A current of -1 (the focus outside the cycle) starts
// before the first or after the last.
int NextInTabCycle(const std::vector<bool>& reachable, int current, bool forward);
