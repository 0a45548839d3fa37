/*
 * Parses JSON into trees of tolerance functions and evaluates them at a position. The factory
 * function picks a class by Type and lets it read its own members, which calls the factory again
 * for nested operands and steps. A parse builds a whole new set and moves it in last, so an
 * exception anywhere in the recursion leaves the current set alone.
 */
#include "base/groundtruth/Tolerances.h"

#include "common/JsonParse.h"

#include <json/reader.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

namespace GroundTruth {
namespace Tolerance {

void Function::ReadDependent(const Json::Value& object) {
    const Json::Value& dependent = object["Dependent"];
    const std::string text = dependent.isString() ? dependent.asString() : std::string();
    dependent_ = text == "x" || text == "X" ? Dependent::x : text == "z" || text == "Z" ? Dependent::z : none;
}

double Constant::Evaluate(double, double) const { return value_; }
// A missing Value is null and reads as 0, while a string throws and so makes ParseFromString fail.
void Constant::Read(const Json::Value& object) { value_ = object["Value"].asDouble(); }

double Linear::Evaluate(double x, double z) const { return factor_ * DependentValue(x, z); }
void Linear::Read(const Json::Value& object) {
    ReadDependent(object);
    factor_ = object["Factor"].asDouble();
}

double CombinatorialFunction::Evaluate(double x, double z) const {
    // For the operands Constant 5 and Linear 0.1 on z, at z = 100, Add gives 0 + 5 + 10 = 15 and
    // Max gives 10.
    double result = InitialValue();
    for (const auto& operand : operands_)
        result = Combine(result, operand->Evaluate(x, z));
    return result;
}

void CombinatorialFunction::Read(const Json::Value& object) {
    for (const Json::Value& element : object["Operands"])
        if (auto operand = ParseToleranceFunction(element))
            operands_.push_back(std::move(operand));
}

double StepFunction::Evaluate(double x, double z) const {
    if (steps_.empty())
        return 0.0;
    // upper_bound finds the first start above the value, so one step back is the last start not
    // above it. With starts 0, 50 and 100, a value of 50 picks 50, 200 picks 100, and -5 stays at
    // 0, which has nothing before it.
    auto step = steps_.upper_bound(DependentValue(x, z));
    if (step != steps_.begin())
        --step;
    return step->second->Evaluate(x, z);
}

void StepFunction::Read(const Json::Value& object) {
    ReadDependent(object);
    for (const Json::Value& element : object["Steps"]) {
        const Json::Value& start = element["Start"];
        if (!start.isNumeric() && !start.isBool())
            continue;
        auto function = ParseToleranceFunction(element);
        if (!function)
            continue;
        // A boolean start counts as 0 or 1; of two equal starts the later element replaces the
        // earlier.
        const double key = start.isDouble() ? start.asDouble() : static_cast<double>(start.asLargestInt());
        steps_[key] = std::move(function);
    }
}

std::unique_ptr<Function> ParseToleranceFunction(const Json::Value& value) {
    if (value.isNull())
        return nullptr;
    std::string type = value["Type"].asString();
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::unique_ptr<Function> function;
    if (type == "constant")
        function = std::make_unique<Constant>();
    else if (type == "linear")
        function = std::make_unique<Linear>();
    else if (type == "step")
        function = std::make_unique<StepFunction>();
    else if (type == "add")
        function = std::make_unique<Add>();
    else if (type == "max")
        function = std::make_unique<Max>();
    else
        return nullptr;
    function->Read(value);
    return function;
}

} // namespace Tolerance

// A section or axis absent from the JSON ends up without a function, so a text with only QuickScan
// also clears the ImageScan functions.
void Tolerances::AxisFunctions::Parse(const Json::Value& object) {
    X.reset();
    Z.reset();
    if (!object["X"].isNull())
        X = Tolerance::ParseToleranceFunction(object["X"]["Function"]);
    if (!object["Z"].isNull())
        Z = Tolerance::ParseToleranceFunction(object["Z"]["Function"]);
}

bool Tolerances::ParseFromString(const std::string& text) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    Json::Value root;
    if (!ParseJson(builder, text, root))
        return false;
    AxisFunctions quickScan;
    AxisFunctions imageScan;
    try {
        quickScan.Parse(root["QuickScan"]);
        imageScan.Parse(root["ImageScan"]);
    } catch (const std::exception&) {
        return false;
    }
    QuickScan = std::move(quickScan);
    ImageScan = std::move(imageScan);
    return true;
}

bool Tolerances::ParseFromFile(const std::string& path) {
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return false;
        // Read in pieces so that a file past the limit is never held whole.
        std::string text;
        char piece[65536];
        // The last read usually comes up short and sets the fail state, yet gcount still tells its
        // bytes: a file of 70000 arrives as 65536 and 4464.
        while (file.read(piece, sizeof piece) || file.gcount() > 0) {
            text.append(piece, static_cast<std::size_t>(file.gcount()));
            if (text.size() > kMaxFileSize)
                return false;
        }
        if (file.bad())
            return false;
        // Without a NUL, find returns npos, the largest value, and min keeps the whole text.
        text.resize(std::min(text.size(), text.find('\0')));
        return !text.empty() && ParseFromString(text);
    } catch (const std::exception&) {
        return false;
    }
}

double Tolerances::GetTolerance(int scanType, int direction, double x, double z) const {
    const AxisFunctions& axis = scanType == 1 ? QuickScan : ImageScan;
    const auto& function = direction == 1 ? axis.X : axis.Z;
    return function ? function->Evaluate(std::fabs(x), z) : 0.0;
}

// Built on the first call without functions, so until some are set each tolerance is 0 and
// Scene::AddRebar makes no boxes.
Tolerances& GetTolerances() {
    static Tolerances tolerances;
    return tolerances;
}

} // namespace GroundTruth
