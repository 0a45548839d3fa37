/*
 * Reads and writes rebar-scanner files by steering the shared kernel: the path goes into its
 * status holder, a command loads the file, and the active model then gives or takes the texts.
 * LoadFile is the common way in for ReadInfo, ReadComment and WriteComment, and its null result
 * means that the file did not load. Since the kernel is shared, a model must be used before the
 * next load replaces it. Rename works on the file system alone, and WriteProjectInfo hands the
 * kernel a path and the texts without loading first.
 */
#include "base/project/MirelScan.h"

#include "base/project/MirelThumbnail.h"
#include "base/project/Mr50Kernel.h"
#include "base/project/PathText.h"
#include "base/project/ProjectInfo.h"
#include "base/project/ScanNames.h"
#include "rebar/core/RZActiveInfo.h"
#include "rebar/kernel/CommandInterfaces.h"
#include "rebar/kernel/IActiveModel.h"
#include "rebar/kernel/IStatusHolder.h"

#include <wx/filename.h>

#include <filesystem>

namespace {
namespace fs = std::filesystem;

// Ids of the kernel's project-manager commands.
constexpr int LoadInfoOnlyCommand = 37;
constexpr int LoadFileCommand = 46;
constexpr int SaveFileCommand = 48;
// Pixels of the thumbnail the project lists show.
constexpr int ThumbnailEdge = 48;

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// Image scans are recordings of kind 1 and 4, quick scans 2 and 5, block
// scans 6 and 7; 0 for any other kind.
int ScanTypeFromKind(std::uint32_t kind) {
    switch (kind) {
    case 1:
    case 4:
        return 2;
    case 2:
    case 5:
        return 1;
    case 6:
    case 7:
        return 3;
    default:
        return 0;
    }
}
} // namespace

// The command object lives just for this call. True means that the command was found and run, not
// that it succeeded.
bool MirelScan::RunCommand(int id) {
    std::unique_ptr<MIREL::ACommand> command = Mr50Kernel::Instance().CreateCommand(id);
    if (!command)
        return false;
    command->Execute();
    return true;
}

void MirelScan::LoadInKernel(const wxString& path, bool full) {
    MIREL::IStatusHolder* status = Mr50Kernel::Instance().GetStatusHolder();
    if (!status || path.empty())
        return;
    // The path must be set before the command runs, because the command is created from its id
    // alone and is given no path here.
    status->SetFileName(ToPath(path).string());
    RunCommand(full ? LoadFileCommand : LoadInfoOnlyCommand);
}

MIREL::IActiveModel* MirelScan::LoadFile(bool full) {
    LoadInKernel(GetFullPath(), full);
    Mr50Kernel& kernel = Mr50Kernel::Instance();
    MIREL::IStatusHolder* status = kernel.GetStatusHolder();
    MIREL::IActiveModel* model = kernel.GetActiveModel();
    // An active model alone is not enough; the status must also report a loaded file. The pointer
    // belongs to the kernel, so callers neither delete nor keep it.
    return model && status && status->IsLoaded() ? model : nullptr;
}

void MirelScan::ReadInfo() {
    MIREL::IActiveModel* model = LoadFile(false);
    readable = model != nullptr;
    if (!model)
        return;
    // The thumbnail is copied at once: the kernel's next load frees it.
    const wxImage thumbnail = ScaledDisplayImage(model->GetDisplayBitmap(), ThumbnailEdge, ThumbnailEdge);
    if (thumbnail.IsOk())
        preview = Icon(thumbnail);
    comment = FromUtf8(model->GetComment());
    wxDateTime parsed;
    wxString::const_iterator end;
    // A date that cannot be parsed leaves the previous one in place. Text after a valid date is
    // accepted, as end is not looked at.
    if (parsed.ParseDateTime(FromUtf8(model->GetDateTimeString()), &end))
        date = parsed;
    serialNumber = FromUtf8(model->GetScannerSerialNumber());
    // Kind 4 gives type 2, for example. An unknown kind gives 0, which fails the condition and
    // leaves type alone.
    if (const int kindType = ScanTypeFromKind(Mr50Kernel::Instance().GetScanType()))
        type = kindType;
}

wxString MirelScan::ReadComment() {
    // When the file does not load, the comment read earlier is returned unchanged.
    if (MIREL::IActiveModel* model = LoadFile(true))
        comment = FromUtf8(model->GetComment());
    return comment;
}

bool MirelScan::WriteComment(const wxString& text) {
    MIREL::IActiveModel* model = LoadFile(true);
    if (!model)
        return false;
    // The comment is changed in the loaded model first and saved from there, so nothing may load
    // another file between these steps. The result is that of SaveDocument.
    model->SetComment(ToUtf8(text));
    RunCommand(SaveFileCommand);
    return Mr50Kernel::Instance().SaveDocument(ToPath(GetFullPath()).string().c_str(), true);
}

bool MirelScan::WriteProjectInfo(const ProjectInfo& info) {
    MIREL::RZActiveInfo texts;
    texts.SetLocation(ToUtf8(info.GetObject()));
    texts.SetOperator(ToUtf8(info.GetOperator()));
    texts.SetCustomer(ToUtf8(info.GetCustomer()));
    texts.SetProject(ToUtf8(info.GetProjectname()));
    return Mr50Kernel::Instance().WriteInfo(ToPath(GetFullPath()).string().c_str(), &texts);
}

wxString MirelScan::GetExportName() { return wxFileName(fileName).GetFullName(); }

bool MirelScan::Rename(const wxString& newName) {
    const wxString base = SanitizeName(newName);
    // An empty name would leave a hidden ".vkf" file.
    if (base.empty())
        return false;
    const fs::path current = ToPath(GetFullPath());
    const std::string extension = current.extension().string();
    auto candidateFor = [&](const wxString& name) {
        return current.parent_path() / ToPath(name + extension);
    };
    // With Beam_3.vkf and Beam_3_1.vkf taken by other files, "Beam 3" ends at Beam_3_2.vkf. If
    // Beam_3_1.vkf is this scan's own file, the search stops there and nothing is renamed.
    fs::path candidate = candidateFor(base);
    std::error_code error;
    // The file system decides what is taken: on FAT a change of case only is
    // the scan's own file.
    for (int suffix = 1; fs::exists(candidate, error) && !fs::equivalent(candidate, current, error); ++suffix)
        candidate = candidateFor(wxString::Format("%s_%d", base, suffix));
    // Compares the spelling, so a change of case goes on to the rename even where both names lead
    // to the same file.
    if (candidate == current)
        return true;
    fs::rename(current, candidate, error);
    if (error)
        return false;
    // The fields follow only after the rename on disk succeeded, so a failure leaves them naming
    // the file that still exists. The folder part of fileName is kept.
    wxFileName renamed(fileName);
    renamed.SetFullName(FromPath(candidate.filename()));
    fileName = renamed.GetFullPath();
    displayName = renamed.GetName();
    return !displayName.empty();
}
