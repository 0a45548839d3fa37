/*
 * Reads and writes a radar scan's texts, preview, metadata and audio comment in its scan file. The
 * reads open a fresh HDF::Scan, copy what they need into the scan's fields and let the document
 * go. Name and comment live in the JSON user settings and are saved by rewriting those, while the
 * audio comment is a dataset of its own, handled by blob calls that take the path. ReadInfo fills
 * the fields in one pass; ReadScanName and ReadComment refresh one field each.
 */
#include "base/project/LocalScan.h"

#include "base/preview/PreviewImage.h"
#include "base/project/AudioComment.h"
#include "base/project/PathText.h"
#include "base/scan/Scan.h"
#include "base/zscan/ByteData.h"
#include "common/JsonText.h"
#include "common/Log.h"

#include <json/value.h>
#include <wx/log.h>

#include <functional>

namespace {
namespace fs = std::filesystem;

const std::string AudioCommentDataset = "/UserSettings/AudioComment";
// Preview edges in pixels, in order of preference.
constexpr int PreviewEdges[] = {96, 48, 32};

// A missing member or one of another type, such as a number, gives an empty text, so callers can
// pass a lookup result on unchecked.
wxString FromUtf8(const Json::Value& value) {
    if (!value.isString())
        return wxString();
    const std::string text = value.asString();
    return wxString::FromUTF8(text.data(), text.size());
}

wxDateTime ParseRecordingDate(const wxString& text) {
    for (const char* format : {"%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M"}) {
        // The whole text must match. "2024-05-01 10:30" fails the first format for want of seconds
        // and is taken by the second; with ":15" added the first takes it. Anything left over,
        // such as a fraction of a second, fails both and gives the unset date.
        wxDateTime date;
        wxString::const_iterator end;
        if (date.ParseFormat(text, format, &end) && end == text.end())
            return date;
    }
    return wxDateTime();
}

// With edges 48 and 32 stored, 96 is not found and 48 is decoded. With none of the three sizes the
// icon stays empty.
Icon DecodePreview(const HDF::Scan& document) {
    for (const int edge : PreviewEdges) {
        const auto found = document.previewImages.find(edge);
        // Only the preferred size present is tried.
        if (found != document.previewImages.end())
            return Icon(DecodePreviewImage(found->second));
    }
    return Icon();
}

// The file's user settings "Information" document, edited and written back in
// place; false on any failure.
bool EditInformation(const std::string& path, const std::function<void(Json::Value&)>& edit) {
    try {
        HDF::Scan document;
        document.Open(path, true, true);
        edit(document.userSettings.information);
        return static_cast<bool>(document.WriteUserSettings());
    } catch (const std::exception& error) {
        Log::LogException(error);
        return false;
    }
}

// The "Information" text under key, or empty when the file cannot be read.
wxString ReadInformation(const std::string& path, const char* key) {
    try {
        HDF::Scan document;
        document.Open(path, true, true);
        return FromUtf8(FindJsonMember(document.userSettings.information, {key}));
    } catch (const std::exception& error) {
        Log::LogException(error);
        return wxString();
    }
}
} // namespace

// The fields are cleared first, so that a second read of a file that has since been damaged or
// removed does not leave the old values standing.
void LocalScan::ReadInfo() {
    displayName.clear();
    comment.clear();
    date = wxDateTime();
    preview = Icon();
    editable = false;
    readable = false;
    scanNumber = 0;
    serialNumber.clear();

    const std::string path = ToPath(GetFullPath()).string();
    HDF::Scan document;
    try {
        document.Open(path, true, true);
        readable = true;
    } catch (const std::exception& error) {
        // A failed open does not end the read: the lookups below run on the document as it stands
        // and readable stays false.
        Log::LogException(error);
    }
    preview = DecodePreview(document);
    try {
        ReadAudioCommentFromHDF();
        const Json::Value& information = document.userSettings.information;
        comment = FromUtf8(FindJsonMember(information, {"Comment"}));
        date = ParseRecordingDate(
            FromUtf8(FindJsonMember(document.MetaData, {"RawData", "Properties", "DateTime"})));
        SetDisplayName(FromUtf8(FindJsonMember(information, {"ScanName"})));
        // Both are needed: the file opened, and its settings can be written.
        editable = readable && document.settingsWritable;
        const Json::Value& number =
            FindJsonMember(document.MetaData, {"RawData", "Properties", "ScanNumber"});
        scanNumber = number.isInt() ? number.asInt() : 0;
        serialNumber =
            FromUtf8(FindJsonMember(document.MetaData, {"MeasurementSource", "Attributes", "SerialNum"}));
        const wxString measurementType =
            FromUtf8(FindJsonMember(document.MetaData, {"MeasurementType", "Value"}));
        // The value is compared by its start, so a longer text beginning with "ImageScan" still
        // gives 2. With neither beginning, type keeps the value it had.
        if (measurementType.StartsWith("ImageScan"))
            type = 2;
        else if (measurementType.StartsWith("QuickScanRecording"))
            type = 1;
    } catch (const std::exception& error) {
        Log::LogException(error);
    }
}

wxString LocalScan::ReadScanName() {
    displayName = ReadInformation(ToPath(GetFullPath()).string(), "ScanName");
    return displayName;
}

wxString LocalScan::ReadComment() {
    comment = ReadInformation(ToUtf8(GetFullPath()), "Comment");
    return comment;
}

bool LocalScan::WriteScanName(const wxString& text) {
    const fs::path path = ToPath(GetFullPath());
    const std::string utf8 = ToUtf8(text);
    bool matched = false;
    bool written = true;
    // Each open document of this file is updated, as several may exist. The paths are compared by
    // the file they lead to and not by spelling; when that comparison fails, for instance because
    // a file is gone, the document is passed over.
    for (HDF::Scan* document : HDF::Scan::Instances()) {
        std::error_code error;
        if (document->GetFileName().empty() ||
            !fs::equivalent(fs::path(document->GetFileName()), path, error))
            continue;
        matched = true;
        document->userSettings.information["ScanName"] = utf8;
        // The write stands before "&& written" so that it still runs after an earlier document
        // failed; one failure makes the whole result false.
        written = document->WriteUserSettings() && written;
    }
    if (matched)
        return written;
    // No open document holds the file, so it is opened here just for this edit.
    return EditInformation(path.string(), [&](Json::Value& information) { information["ScanName"] = utf8; });
}

bool LocalScan::WriteComment(const wxString& text) {
    const std::string utf8 = ToUtf8(text);
    return EditInformation(ToPath(GetFullPath()).string(),
                           [&](Json::Value& information) { information["Comment"] = utf8; });
}

bool LocalScan::StoreAudioCommentInHDF() {
    const wxString path = GetFullPath();
    // Without an audio comment the path stays empty and ends in the same error branch as a missing
    // temporary file.
    const wxString wavPath = audioComment ? audioComment->GetTempFileName() : wxString();
    if (path.empty() || wavPath.empty()) {
        wxLogError("Unable to store audio comment %s in scan file %s", wavPath, path);
        return false;
    }
    return HDF::WriteBlobFromFile(ToUtf8(path), AudioCommentDataset, ToUtf8(wavPath));
}

bool LocalScan::ReadAudioCommentFromHDF() {
    HDF::Bytes bytes;
    if (!HDF::ReadBlobFromFile(ToUtf8(GetFullPath()), AudioCommentDataset, bytes))
        return true;
    // A dataset that was read but holds no bytes is an error, unlike a failed read above, which
    // counts as having no audio comment.
    if (bytes.empty()) {
        wxLogError("Unable to get .wav file content");
        return false;
    }
    // Built in a local first, so that a buffer that is not accepted leaves the member audioComment
    // as it was. The local hides the text field of the same name.
    auto comment = std::make_shared<audio::AudioComment>(GetBaseName());
    if (!comment->SetAudioBuffer(bytes))
        return false;
    audioComment = std::move(comment);
    return true;
}

bool LocalScan::DeleteAudioComment() {
    // The audio comment in memory is dropped whatever happens to the file; the result tells of the
    // file alone.
    audioComment.reset();
    return HDF::RemoveObject(ToUtf8(GetFullPath()), AudioCommentDataset);
}
