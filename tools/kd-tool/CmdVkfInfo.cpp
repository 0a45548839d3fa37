#include "tools/kd-tool/Command.h"

#include "common/JsonText.h"
#include "rebar/core/IRZInfoSink.h"
#include "rebar/core/RZKernel.h"

#include <iostream>

// Prints what the rebar-scanner kernel's information read finds in a file
// as JSON: the scan kind, the header texts, the date and whether there is a
// thumbnail. Tests compare it with what tools/vkf_dump.py reads.
namespace {

class JsonInfoSink : public MIREL::IRZInfoSink {
public:
    void Clear() override { info_ = Json::Value(Json::objectValue); }
    void SetScanType(std::uint16_t scanType) override { info_["kind"] = scanType; }
    void SetImageScanThumbnail(const std::uint8_t* picture) override {
        info_["thumbnail"] = picture != nullptr;
    }
    void SetQuickScanThumbnail(const std::uint8_t* values) override {
        info_["thumbnail"] = values != nullptr;
    }
    void SetLocation(const std::string& text) override { info_["location"] = text; }
    void SetOperator(const std::string& text) override { info_["operator"] = text; }
    void SetCustomer(const std::string& text) override { info_["customer"] = text; }
    void SetSerialNumber(const std::string& text) override { info_["serialNumber"] = text; }
    void SetDateTime(const std::string& text) override { info_["dateTime"] = text; }

    Json::Value& Info() { return info_; }

private:
    // Kinds without a thumbnail of their own say so too.
    Json::Value info_ = [] {
        Json::Value info(Json::objectValue);
        info["thumbnail"] = false;
        return info;
    }();
};

int Run(const KdTool::Arguments& arguments) {
    if (arguments.size() != 1) {
        std::cerr << "usage: kd-tool vkf-info FILE\n";
        return 2;
    }
    MIREL::RZKernel kernel;
    kernel.CreateDefaultModules();
    JsonInfoSink sink;
    if (!kernel.LoadInfo(arguments[0].c_str(), sink)) {
        std::cerr << "vkf-info: cannot read the rebar-scanner file " << arguments[0] << "\n";
        return 1;
    }
    sink.Info()["file"] = arguments[0];
    std::cout << ToStyledJson(sink.Info());
    return 0;
}

const KdTool::Command::Registration registration{
    "vkf-info", {"FILE", "prints a rebar-scanner file's kind, header texts and date as JSON", Run}};
} // namespace
