#include "tools/kd-tool/ProjectJson.h"

#include "base/project/AudioComment.h"
#include "base/project/PathText.h"
#include "base/project/ProjectInfo.h"
#include "base/project/Scan.h"

#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

Json::Value Text(const wxString& text) { return ToUtf8(text); }
} // namespace

Json::Value InfoJson(const ProjectInfo& info) {
    Json::Value json;
    json["Projectname"] = Text(info.GetProjectname());
    json["Location"] = Text(info.GetLocation());
    json["Object"] = Text(info.GetObject());
    json["Customer"] = Text(info.GetCustomer());
    json["Operator"] = Text(info.GetOperator());
    json["Comment"] = Text(info.GetComment());
    json["CreationDate"] = Text(info.GetCreationDateText());
    return json;
}

Json::Value ScanJson(Scan& scan) {
    Json::Value json;
    json["file"] = Text(scan.GetFileName());
    json["name"] = Text(scan.GetName());
    json["comment"] = Text(scan.GetComment());
    const wxDateTime& date = scan.GetDateTime();
    json["date"] = date.IsValid() ? Text(date.FormatISOCombined(' ')) : Json::Value("");
    json["kind"] = scan.GetKind();
    json["type"] = scan.GetType();
    json["serialNumber"] = Text(scan.GetSerialNumber());
    json["scanNumber"] = scan.GetScanNumber();
    json["editable"] = scan.IsEditable();
    const Icon& preview = scan.GetIcon();
    json["preview"] = preview.IsOk()
                          ? std::to_string(preview.GetWidth()) + "x" + std::to_string(preview.GetHeight())
                          : std::string();
    std::error_code error;
    const auto audio = scan.GetAudioComment();
    json["audioCommentBytes"] =
        audio ? static_cast<Json::UInt64>(fs::file_size(ToPath(audio->GetTempFileName()), error)) : 0;
    if (error)
        json["audioCommentBytes"] = 0;
    return json;
}
