#include "base/model/ModelBase.h"

#include "base/model/ScanObjects.h"
#include "base/vis/PreProcessScan.h"
#include "common/JsonText.h"
#include "src/Imaging/AlgoBase.h"
#include "src/Imaging/JsonReading.h"

#include <algorithm>

// The processing library's one configuration text and what the model takes
// from it: the depth offset of "Global" and the stages' permittivity and
// overlays.

namespace {
constexpr double DefaultDepthOffset = 39.8; // mm
constexpr double DefaultDepthOffsetSlope = -1.42;
constexpr double LargestDepthOffset = 100.0; // mm

// Booleans count as numbers here: true is one metre.
bool IsNumber(const Json::Value& value) { return value.isNumeric() || value.isBool(); }

// Null for a text that does not parse.
Json::Value ParseOrNull(const std::string& text) {
    Json::Value root;
    if (!TPX::ParseJsonInCLocale(text, root))
        return Json::Value();
    return root;
}
} // namespace

bool ModelBase::LoadConfigFile(const std::string& path) {
    // An empty path would let the library read "kernel.cfg" from whatever the
    // working folder is; the caller names the file it trusts.
    if (path.empty())
        return false;
    return TPX::AlgoBase::LoadConfigFile(path);
}

bool ModelBase::SetConfigString(const std::string& json) { return TPX::AlgoBase::SetConfigString(json); }

std::string ModelBase::GetConfigString() const { return TPX::AlgoBase::GetConfigString(); }

void ModelBase::SyncPermittivityFromPipeline() { SetPermittivity(scanObjectsX_->chain->GetPermittivity()); }

void ModelBase::ReadConfig() {
    scanObjectsX_->chain->ReadConfig();
    scanObjectsY_->chain->ReadConfig();
    SyncPermittivityFromPipeline();

    const Json::Value root = ParseOrNull(TPX::AlgoBase::GetConfigString());
    double offset = DefaultDepthOffset;
    double slope = DefaultDepthOffsetSlope;
    const Json::Value& configuredOffset = FindJsonMember(root, {"Global", "DepthOffset"});
    if (IsNumber(configuredOffset)) {
        offset = std::clamp(configuredOffset.asDouble() * 1000.0, 0.0, LargestDepthOffset);
        const Json::Value& configuredSlope = FindJsonMember(root, {"Global", "DepthOffsetSlope"});
        if (IsNumber(configuredSlope))
            slope = configuredSlope.asDouble() * 1000.0;
    }
    SetDepthOffset(offset, slope);
    SetOverlays(scanObjectsX_->chain->GetOverlays());
    NotifyChange(All);
}
