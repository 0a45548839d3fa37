#include "base/scan/DiagnInfo.h"

#include "common/JsonInputArchive.h"
#include "common/JsonOutputArchive.h"

namespace HDF {

void WriteDiagnInfoJson(Json::Value& target, const DiagnInfo& diagnostics) {
    JsonOutputArchive().Write(target, diagnostics);
}

Json::Value DiagnInfoToJson(const DiagnInfo& diagnostics) { return JsonOutputArchive().Write(diagnostics); }

void ReadDiagnInfoJson(const Json::Value& value, DiagnInfo& diagnostics, bool required) {
    JsonInputArchive().Read(value, diagnostics, required);
}

} // namespace HDF
