#include "src/Imaging/AlgoSetContrastBscan.h"

#include "src/Imaging/CalcError.h"
#include "src/Imaging/ChannelGroup.h"
#include "src/Imaging/JsonReading.h"
#include "src/Imaging/ParallelFor.h"
#include "src/Imaging/SurfaceBgrMask.h"
#include "src/Imaging/ThreadScratch.h"
#include "src/Imaging/ValidTraceRange.h"

#include "ipp/Array2D.h"

#include <algorithm>

namespace TPX {

namespace {

struct DepthRowsScratch;

// The surface region and fixed factor of one channel kind.
struct ChannelContrast {
    ChannelContrast(int samples, int bgrLen, int taperLen, float scaleFactor) : mask(samples) {
        const int full = std::clamp(bgrLen, 0, samples);
        const int taper = std::clamp(taperLen, 0, samples - full);
        region = full + taper;
        factor = scaleFactor > 0.1f ? scaleFactor : 0.1f;
        GenerateSurfaceBgrMask(mask, full, taper);
    }

    IPP::Array<Ipp32f> mask;
    int region = 0;
    float factor = 0.1f;
};

} // namespace

AlgoSetContrastBscan::InternalAlgoParams::InternalAlgoParams(const AlgoSetContrastBscan* owner,
                                                             const std::string& config)
    : AlgoJsonParamsBase(owner, config) {
    Parse();
}

void AlgoSetContrastBscan::InternalAlgoParams::Parse() {
    ReadJsonConfig(GetConfig(), "AlgoSetContrastBscan::InternalAlgoParams::Parse: JSON Exception - ",
                   [this](const Json::Value& root) {
                       const Json::Value& section = JsonKey::Section(root, GetOwner()->GetLogPrefix());
                       JsonKey::Apply(JsonKey::Numeric(section, "ScaleFactorMono"), ScaleFactorMono);
                       JsonKey::Apply(JsonKey::Numeric(section, "ScaleFactorBi"), ScaleFactorBi);
                       JsonKey::Apply(JsonKey::Bool(section, "Normalize"), Normalize);
                       JsonKey::Apply(JsonKey::Int(section, "BgrLenMono"), BgrLenMono);
                       JsonKey::Apply(JsonKey::Int(section, "TaperLenMono"), TaperLenMono);
                       JsonKey::Apply(JsonKey::Int(section, "BgrLenBi"), BgrLenBi);
                       JsonKey::Apply(JsonKey::Int(section, "TaperLenBi"), TaperLenBi);
                   });
}

AlgoSetContrastBscan::AlgoSetContrastBscan(const std::string& name) : Algo(name) {}

AlgoSetContrastBscan::~AlgoSetContrastBscan() = default;

void AlgoSetContrastBscan::ParseParamsFromJsonConfig() {
    ReadJsonConfig(jsonConfig, "AlgoSetContrastBscan::ParseParamsFromJsonConfig: JSON Exception - ",
                   [this](const Json::Value& root) {
                       JsonKey::Apply(JsonKey::Real(JsonKey::Section(root, name_), "ContrastValue"),
                                      params_.ContrastValue);
                   });
}

void AlgoSetContrastBscan::Execute(const float* in, const ImageProps& inProps, float* out,
                                   const ImageProps&) const {
    const int samples = inProps.numSamples;
    RefreshInternalAlgoParams();
    const InternalAlgoParams& internal = *GetInternalAlgoParams();
    const int group = ChannelGroup(inProps.numBscans);
    std::fill_n(out, inProps.NumValues(), 0.0f);
    if (samples <= 0)
        return;
    const long long perBscan = inProps.SamplesPerBscan();
    Exception::RethrowIppAsCalcError([&] {
        const ChannelContrast mono(samples, internal.BgrLenMono, internal.TaperLenMono,
                                   internal.ScaleFactorMono);
        const ChannelContrast bi(samples, internal.BgrLenBi, internal.TaperLenBi, internal.ScaleFactorBi);
        ParallelFor(inProps.numBscans, [&](int b) {
            const ValidTraceRange valid = ValidTraceRange::Of(inProps, b);
            if (valid.count <= 0)
                return;
            const ChannelContrast& channel = group != 0 && IsBistaticPosition(b % group) ? bi : mono;
            const long long offset = perBscan * b + static_cast<long long>(samples) * valid.first;
            // The source is only read through the view.
            const IPP::Array2D<Ipp32f> source(const_cast<float*>(in + offset), samples, valid.count);
            IPP::Array2D<Ipp32f> target(out + offset, samples, valid.count);
            // One depth per row.
            IPP::Array2D<Ipp32f> rows(ThreadScratch<DepthRowsScratch>(source.GetLength()), valid.count,
                                      samples);
            rows.Transpose(source);
            for (int i = 0; i < channel.region; ++i) {
                IPP::Array<Ipp32f> row = rows.Row(i);
                Ipp32f mean = 0.0f;
                IPP::ippsMean_32f(row.GetData(), valid.count, &mean, ippAlgHintFast);
                row.AddC(-channel.mask[i] * mean);
            }
            target.Transpose(rows);

            float factor = channel.factor;
            if (internal.Normalize) {
                Ipp32f low = 0.0f;
                Ipp32f high = 0.0f;
                IPP::ippsMinMax_32f(target.GetData(), target.GetLength(), &low, &high);
                factor = 1.0f / std::max({std::fabs(low), std::fabs(high), 0.01f});
            }
            IPP::ippsMulC_32f_I(target.GetData(), factor, target.GetLength());
        });
    });
}

} // namespace TPX
