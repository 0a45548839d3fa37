#pragma once

#include <json/value.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

// How far a detection may lie from the true position of a rebar: functions
// of position, one per scan kind (quick scan, image scan) and direction
// (lateral X, depth Z), read from a JSON text that scripts load.
namespace GroundTruth {
namespace Tolerance {

class Function {
public:
    enum Dependent { none = 0, x = 1, z = 2 };
    virtual ~Function() = default;
    virtual double Evaluate(double x, double z) const = 0;
    // Reads the members of its type; wrong member kinds throw the JSON
    // library's exceptions.
    virtual void Read(const Json::Value& object) = 0;

protected:
    // "x"/"X" or "z"/"Z"; anything else is none, which counts as z.
    void ReadDependent(const Json::Value& object);
    double DependentValue(double x, double z) const { return dependent_ == Dependent::x ? x : z; }

private:
    int dependent_ = none;
};

class Constant : public Function {
public:
    double Evaluate(double x, double z) const override;
    void Read(const Json::Value& object) override;

private:
    double value_ = 0.0;
};

class Linear : public Function {
public:
    double Evaluate(double x, double z) const override;
    void Read(const Json::Value& object) override;

private:
    double factor_ = 0.0;
};

// Folds its operands, in order, from InitialValue with Combine.
class CombinatorialFunction : public Function {
public:
    double Evaluate(double x, double z) const override;
    void Read(const Json::Value& object) override;
    virtual double InitialValue() const { return 0.0; }
    virtual double Combine(double accumulated, double value) const = 0;

private:
    std::deque<std::unique_ptr<Function>> operands_;
};

class Add : public CombinatorialFunction {
public:
    double Combine(double accumulated, double value) const override { return accumulated + value; }
};

// The largest operand value, but at least the initial 0.
class Max : public CombinatorialFunction {
public:
    double Combine(double accumulated, double value) const override {
        return value > accumulated ? value : accumulated;
    }
};

// The step whose start is the last one at most the dependent value decides
// (the first step below every start).
class StepFunction : public Function {
public:
    double Evaluate(double x, double z) const override;
    void Read(const Json::Value& object) override;

private:
    std::map<double, std::unique_ptr<Function>> steps_;
};

// Null for a null value or an unknown "Type" (compared without case).
std::unique_ptr<Function> ParseToleranceFunction(const Json::Value& value);

} // namespace Tolerance

class Tolerances {
public:
    // No tolerance text comes near this; a larger file is refused unread.
    static constexpr std::uintmax_t kMaxFileSize = 16u << 20;

    struct AxisFunctions {
        std::unique_ptr<Tolerance::Function> X;
        std::unique_ptr<Tolerance::Function> Z;
        void Parse(const Json::Value& object);
    };

    // The text is read into a new set that replaces the functions only when
    // the whole text was understood; on false nothing has changed.
    bool ParseFromString(const std::string& text);
    // Reads up to the first NUL byte; false when the file cannot be read, is
    // empty or is larger than kMaxFileSize.
    bool ParseFromFile(const std::string& path);
    // Scan type 1 is the quick scan, any other the image scan; direction 1 is
    // X, any other Z. The value at (|x|, z); 0 without a function.
    double GetTolerance(int scanType, int direction, double x, double z) const;

    AxisFunctions QuickScan;
    AxisFunctions ImageScan;
};

// The process-wide tolerances; scripts replace them by parsing, runs do not
// reset them.
Tolerances& GetTolerances();

} // namespace GroundTruth
