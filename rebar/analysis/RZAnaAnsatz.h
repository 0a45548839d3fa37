#pragma once

#include "rebar/analysis/RZAnaMatrix.h"
#include "rebar/analysis/RZAnaVector.h"

#include <cstdint>
#include <vector>

namespace MIREL {

class IKernelUserInterface;

// Diameter codes of the fit: below 252 a knowledge-base column.
constexpr std::uint8_t kCodeShared = 252;  // unknown diameter, shared amplitude and width
constexpr std::uint8_t kCodeUnknown = 254; // unknown diameter, own amplitude and width
constexpr std::uint8_t kCodeOutside = 255; // depth outside the knowledge base

// Where one bar's entries sit in the parameter vector; -1 where the bar has
// none of its own (the shared entries 0 and 1 stand in for a code-252 bar, the
// knowledge base for a known diameter's amplitude).
struct RZAnaBarEntries {
    int amplitude = -1;
    int width = -1;
    int position = -1;
    bool shared = false;
    bool known = false; // amplitude follows from the width through the knowledge base
};

// The parameter layout: amplitude and width shared by the code-252 bars, the
// bars' own entries in order, then the background entries.
struct RZAnaParameterLayout {
    static constexpr int kSharedAmplitude = 0;
    static constexpr int kSharedWidth = 1;
    std::vector<RZAnaBarEntries> bars;
    int background = 2;

    RZAnaParameterLayout(const RZAnaVector<std::uint8_t>& codes, std::uint32_t knownColumns);
};

// Amplitude of a bar of a known diameter column from its width: log A against
// log B of the column, on the bracketing depth interval or, outside the
// table, on the least-squares line through the whole column. Amplitude and
// derivative are 0 for a width of 0 and for a column the logarithm cannot take.
void AmplitudeFromWidth(const RZAnaMatrix<float>& a, const RZAnaMatrix<float>& b, std::uint32_t column,
                        double width, double& amplitude, double& derivative, IKernelUserInterface* ui);

class AAnsatz {
public:
    virtual ~AAnsatz() = default;
    // Model minus data at the evaluated samples, at p = p0 + q * s.
    virtual RZAnaVector<double> evaluate(const RZAnaVector<double>& q) = 0;
    // d(residual)/dq: samples x parameters.
    virtual RZAnaMatrix<double> jacobian(const RZAnaVector<double>& q) = 0;
    virtual int getMode() const = 0;
    virtual const RZAnaVector<double>& getX() const = 0;
    virtual const RZAnaVector<double>& getSignal() const = 0;
    virtual const RZAnaVector<double>& getDerivative() const = 0;
    virtual const RZAnaVector<double>& getP0() const = 0;
    virtual const RZAnaVector<double>& getScales() const = 0;
    virtual const RZAnaVector<double>& getWork() const = 0;
    virtual const RZAnaVector<std::uint8_t>& getCodes() const = 0;
    virtual void setStride(std::uint32_t stride) = 0;
    virtual void setFirst(std::uint32_t first) = 0;
    virtual void setLast(std::uint32_t last) = 0;
    virtual void setMode(int mode) = 0;
    virtual void setX(const RZAnaVector<double>& x) = 0;
    virtual void setSignal(const RZAnaVector<double>& signal) = 0;
    virtual void setDerivative(const RZAnaVector<double>& derivative) = 0;
    virtual void setP0(const RZAnaVector<double>& p0) = 0;
    virtual void setScales(const RZAnaVector<double>& scales) = 0;
    virtual void setWork(const RZAnaVector<double>& work) = 0;
    virtual void setCodes(const RZAnaVector<std::uint8_t>& codes) = 0;
};

// A sum of bar responses plus a background. Mode 0 models the signal: a bar of
// amplitude a, width b at x0 adds |a| u b^12 / (b^2 + u^2)^6 with u = x - x0;
// mode 1 models its derivative, whose peak at the bar is |a|.
class RZAnaAnsatz : public AAnsatz {
public:
    RZAnaAnsatz(std::uint32_t stride, const RZAnaVector<double>& x, const RZAnaVector<double>& signal,
                const RZAnaVector<double>& derivative, const RZAnaVector<double>& p0,
                const RZAnaVector<double>& scales, const RZAnaVector<std::uint8_t>& codes, int mode,
                const RZAnaMatrix<float>& a, const RZAnaMatrix<float>& b, IKernelUserInterface* ui);

    RZAnaVector<double> evaluate(const RZAnaVector<double>& q) override;
    RZAnaMatrix<double> jacobian(const RZAnaVector<double>& q) override;
    int getMode() const override { return mode_; }
    const RZAnaVector<double>& getX() const override { return x_; }
    const RZAnaVector<double>& getSignal() const override { return signal_; }
    const RZAnaVector<double>& getDerivative() const override { return derivative_; }
    const RZAnaVector<double>& getP0() const override { return p0_; }
    const RZAnaVector<double>& getScales() const override { return scales_; }
    const RZAnaVector<double>& getWork() const override { return work_; }
    const RZAnaVector<std::uint8_t>& getCodes() const override { return codes_; }
    void setStride(std::uint32_t stride) override { stride_ = stride == 0 ? 1 : stride; }
    void setFirst(std::uint32_t first) override { first_ = first; }
    void setLast(std::uint32_t last) override { last_ = last; }
    void setMode(int mode) override { mode_ = mode; }
    void setX(const RZAnaVector<double>& x) override { x_ = x; }
    void setSignal(const RZAnaVector<double>& signal) override { signal_ = signal; }
    void setDerivative(const RZAnaVector<double>& derivative) override { derivative_ = derivative; }
    void setP0(const RZAnaVector<double>& p0) override { p0_ = p0; }
    void setScales(const RZAnaVector<double>& scales) override { scales_ = scales; }
    void setWork(const RZAnaVector<double>& work) override { work_ = work; }
    void setCodes(const RZAnaVector<std::uint8_t>& codes) override { codes_ = codes; }

    std::uint32_t getStride() const { return stride_; }
    std::uint32_t getFirst() const { return first_; }
    std::uint32_t getLast() const { return last_; }
    // The data the mode fits: the signal in mode 0, its derivative in mode 1.
    const RZAnaVector<double>& data() const { return mode_ == 0 ? signal_ : derivative_; }
    RZAnaParameterLayout layout() const { return RZAnaParameterLayout(codes_, knownA_.columns()); }
    // Amplitude, width and position of each bar at p = p0 + q * s.
    struct Bar {
        double amplitude, width, position, amplitudePerWidth;
    };
    std::vector<Bar> bars(const RZAnaVector<double>& q) const;

private:
    // Whether q, p0 and the scales have the entries the codes and the mode ask for.
    bool fits(const RZAnaVector<double>& q) const;
    std::uint32_t sampleCount() const;
    std::uint32_t sampleIndex(std::uint32_t k) const { return first_ + k * stride_; }

    std::uint32_t stride_;
    std::uint32_t first_ = 0;
    std::uint32_t last_ = 0;
    int mode_;
    RZAnaVector<double> x_, signal_, derivative_, p0_, scales_, work_;
    RZAnaVector<std::uint8_t> codes_;
    RZAnaMatrix<float> knownA_, knownB_;
    IKernelUserInterface* ui_;
};

} // namespace MIREL
