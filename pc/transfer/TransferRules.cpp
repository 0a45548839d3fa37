/*
 * Holds the transfer decisions as free functions that work on their arguments alone and keep no
 * state between calls. The comparisons give a sign for sorting, PlanDeviceChoice returns the
 * entries and selection for the caller to apply, and DropAnswer and NextInTabCycle turn plain
 * flags into an answer. Only the folder checks consult the file system.
 */
#include "pc/transfer/TransferRules.h"

#include "base/project/Project.h"
#include "base/project/Scan.h"

#include <wx/filename.h>

#include <algorithm>
#include <filesystem>

namespace {

template <typename T> int Sign(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

int CompareText(const wxString& a, const wxString& b) { return a.CmpNoCase(b); }

// The text that column 0 sorts by: a name that is empty or only blanks gives way to the last part
// of the project's path, and that to "?".
wxString DisplayName(const Project& project) {
    wxString name = project.GetInfo().GetProjectname();
    name.Trim(true);
    if (name.empty())
        name = wxFileName(project.GetPath()).GetFullName();
    return name.empty() ? wxString("?") : name;
}

} // namespace

int CompareProjects(const std::shared_ptr<Project>& a, const std::shared_ptr<Project>& b, int column) {
    if (!a || !b)
        return 0;
    const ProjectInfo& x = a->GetInfo();
    const ProjectInfo& y = b->GetInfo();
    switch (column) {
    case 0:
        return CompareText(DisplayName(*a), DisplayName(*b));
    case 1:
        return CompareText(x.GetObject(), y.GetObject());
    case 2:
        return CompareText(x.GetLocation(), y.GetLocation());
    case 3:
        return CompareText(x.GetOperator(), y.GetOperator());
    case 4:
        return CompareText(x.GetCustomer(), y.GetCustomer());
    case 5:
        // Compared rather than subtracted, because an unsigned 2 - 3 would wrap to a large value.
        return Sign(static_cast<unsigned>(a->GetScanCount()), static_cast<unsigned>(b->GetScanCount()));
    default:
        return 0;
    }
}

int CompareScans(const std::shared_ptr<Scan>& a, const std::shared_ptr<Scan>& b, int column) {
    if (!a || !b)
        return 0;
    switch (column) {
    case 0:
        return CompareText(a->GetName(), b->GetName());
    case 1: {
        const wxDateTime& x = a->GetDateTime();
        const wxDateTime& y = b->GetDateTime();
        // An undated scan is the smaller one, also against another undated one.
        if (!x.IsValid())
            return -1;
        if (!y.IsValid())
            return 1;
        return x.IsEarlierThan(y) ? -1 : (y.IsEarlierThan(x) ? 1 : 0);
    }
    case 2:
        return CompareText(a->GetFileName(), b->GetFileName());
    case 3:
        return CompareText(a->GetComment(), b->GetComment());
    default:
        return 0;
    }
}

DeviceChoicePlan PlanDeviceChoice(const wxArrayString& previousRoots, const wxArrayString& roots,
                                  const wxString& selectedText, const wxString& prepareText,
                                  const std::function<wxString(const wxString&)>& label) {
    DeviceChoicePlan plan;
    std::optional<wxString> newEntry;
    for (const wxString& root : roots) {
        const wxString name = label(root);
        const wxString text = name.empty() ? root : root + " (" + name + ")";
        plan.entries.push_back({text, root});
        // Only the first new root is kept. With E: listed before and E:, F:, G: now, newEntry is
        // F:'s text; with no previous roots it is the first root's.
        if (!newEntry && (previousRoots.empty() || previousRoots.Index(root, true) == wxNOT_FOUND))
            newEntry = text;
    }
    // Taken before "-" is appended, so it equals the number of roots: two roots give index 2.
    plan.dashIndex = static_cast<int>(plan.entries.size());
    plan.entries.push_back({"-", std::nullopt});
    plan.entries.push_back({prepareText, std::nullopt});
    if (newEntry) {
        // A new drive takes over only from a choice that showed something.
        if (!selectedText.empty())
            plan.select = newEntry;
    } else if (!selectedText.empty()) {
        plan.select = selectedText;
        // The chosen drive went: another one still there takes over, rather
        // than "-" while it is plugged in.
        const bool listed =
            std::any_of(plan.entries.begin(), plan.entries.end(),
                        [&](const DeviceChoiceEntry& entry) { return entry.text == selectedText; });
        // Roots are appended first, so with at least one root the front entry is a drive and not
        // "-".
        if (!listed && !roots.empty())
            plan.select = plan.entries.front().text;
    }
    return plan;
}

// The error_code overload reports a missing or unreadable path through error instead of throwing,
// and the answer is then false.
bool IsSameFolder(const wxString& a, const wxString& b) {
    std::error_code error;
    return !a.empty() && !b.empty() &&
           std::filesystem::equivalent(std::filesystem::path(a.utf8_string()),
                                       std::filesystem::path(b.utf8_string()), error) &&
           !error;
}

ArchiveFolderCheck CheckArchiveFolder(const wxString& text, const wxString& currentArchivePath) {
    ArchiveFolderCheck check;
    if (text == currentArchivePath) {
        check.result = ArchiveFolderCheck::Result::Unchanged;
        return check;
    }
    // DirName takes the whole text as folders, so its last part is found by GetDirs and not
    // mistaken for a file name.
    wxFileName folder = wxFileName::DirName(text);
    check.folder = text;
    // An existing "D:\Data\Projects" becomes "D:\Data"; the last part matches in any case.
    if (wxFileName::DirExists(text) && folder.GetDirCount() > 0 &&
        folder.GetDirs().Last().CmpNoCase("Projects") == 0) {
        folder.RemoveLastDir();
        check.folder = folder.GetPath();
    }
    // A relative folder is made absolute first, so that a "Projects" above it in the working
    // directory is seen too. "D:\Projects\Old" keeps its folder above and ends as Nested here.
    wxFileName full = wxFileName::DirName(check.folder);
    full.MakeAbsolute();
    if (full.GetPath().Contains("Projects"))
        check.result = ArchiveFolderCheck::Result::Nested;
    return check;
}

wxString ScanToolTip(const wxString& comment, const wxDateTime& date, bool largePreviews) {
    constexpr size_t kLongest = 50;
    constexpr size_t kCut = 47;
    if (largePreviews)
        return date.IsValid() ? date.FormatISODate() + " " + date.FormatISOTime() + comment : comment;
    // 50 characters stay whole; 51 become 47 plus "...", which is 50 again.
    return comment.length() <= kLongest ? comment : comment.Left(kCut) + "...";
}

wxDragResult DropAnswer(const DragOver& drag, wxDragResult proposed) {
    if (!drag.panelDrag || drag.ontoSourceList)
        return wxDragNone;
    wxDragResult answer = proposed;
    if (drag.otherSide && answer == wxDragMove && !drag.shift)
        answer = wxDragCopy;
    if (drag.scans && drag.ontoProjects)
        return drag.rowUnderMouse && !drag.ontoOwnProject ? answer : wxDragNone;
    // Scans go onto a scan list and projects onto a project list; the one pairing refused here is
    // projects onto a scan list.
    return drag.scans == !drag.ontoProjects ? answer : wxDragNone;
}

int NextInTabCycle(const std::vector<bool>& reachable, int current, bool forward) {
    const int count = static_cast<int>(reachable.size());
    // Puts an outside position just before the first or after the last, so that step 1 lands on
    // index 0 or count - 1.
    if (current < 0 || current >= count)
        current = forward ? -1 : count;
    for (int step = 1; step <= count; ++step) {
        // Adding count lifts a negative remainder: from 0 backward among 4, -1 becomes 3. The last
        // step comes back to current itself, so a sole reachable control is its own successor.
        // With no controls the loop never runs and nothing is divided by zero.
        const int index = ((current + (forward ? step : -step)) % count + count) % count;
        if (reachable[static_cast<size_t>(index)])
            return index;
    }
    return -1;
}
