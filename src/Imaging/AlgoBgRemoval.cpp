#include "src/Imaging/AlgoBgRemoval.h"

#include "src/Imaging/AlgoBgRemovalJob.h"
#include "src/Imaging/AlgoBistaticReplacement.h"
#include "src/Imaging/CalcError.h"
#include "src/Imaging/ChannelGroup.h"
#include "src/Imaging/FilterZeroPhase.h"
#include "src/Imaging/JsonReading.h"
#include "src/Imaging/Logger.h"
#include "src/Imaging/PaneSplitter.h"
#include "src/Imaging/ParallelFor.h"
#include "src/Imaging/SurfaceBgrMask.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace TPX {

AlgoBgRemoval::InternalAlgoParams::InternalAlgoParams(const AlgoBgRemoval* owner, const std::string& config)
    : AlgoJsonParamsBase(owner, config), ClsGateWidthMesh50mm(defClsGateWidthMesh50mm),
      ClsGateWidthNoMesh(defClsGateWidthNoMesh), ClsLag(defClsLag), ClsKmax(defClsKmax),
      ClsSigma(defClsSigma), ClsThresholdLevel(defClsThresholdLevel), ClsAcceptance(defClsAcceptance),
      ClsFilterOrder(defClsFilterOrder), ClsFilterWn(defClsFilterWn),
      ClsUseConnectedBgOnly(defClsUseConnectedBgOnly), MeshRange(meshRange),
      MeshCorrIgnoreZoneLen(meshCorrIgnoreZoneLen), MeshCorrNegCorrMinRelVal(meshCorrNegCorrMinRelVal),
      SpacingCondMeshDetection(spacingCondMeshDetection), SpacingCondMeshAcceptMin(spacingCondMeshAcceptMin),
      SpacingCondMeshAcceptMax(spacingCondMeshAcceptMax),
      MeshFftPeakThresholdFactor(meshFftPeakThresholdFactor), SplitPaneWidthLimit(defSplitPaneWidthLimit),
      MaxPaneWidth(defMaxPaneWidth), PaneOverlapPercentage(defPaneOverlapPercentage),
      BgrLenMono(defSfcBgrLenMono), TaperLenMono(defSfcTaperLenMono), BgrLenBi(defSfcBgrLenBi),
      TaperLenBi(defSfcTaperLenBi), DetailedLogging(false) {
    Parse();
}

void AlgoBgRemoval::InternalAlgoParams::Parse() {
    ReadJsonConfig(GetConfig(), "AlgoBgRemoval::InternalAlgoParams::Parse: JSON Exception - ",
                   [this](const Json::Value& root) {
                       const Json::Value& section = JsonKey::Section(root, GetOwner()->GetLogPrefix());
                       const auto integer = [&](const char* key, int& target) {
                           JsonKey::Apply(JsonKey::Int(section, key), target);
                       };
                       const auto real = [&](const char* key, float& target) {
                           JsonKey::Apply(JsonKey::Real(section, key), target);
                       };
                       integer("ClsGateWidthMesh50mm", ClsGateWidthMesh50mm);
                       integer("ClsGateWidthNoMesh", ClsGateWidthNoMesh);
                       integer("ClsLag", ClsLag);
                       integer("ClsKmax", ClsKmax);
                       real("ClsSigma", ClsSigma);
                       real("ClsThresholdLevel", ClsThresholdLevel);
                       real("ClsAcceptance", ClsAcceptance);
                       integer("ClsFilterOrder", ClsFilterOrder);
                       real("ClsFilterWn", ClsFilterWn);
                       JsonKey::Apply(JsonKey::Bool(section, "ClsUseConnectedBgOnly"), ClsUseConnectedBgOnly);
                       integer("MeshRange", MeshRange);
                       integer("MeshCorrIgnoreZoneLen", MeshCorrIgnoreZoneLen);
                       real("MeshCorrNegCorrMinRelVal", MeshCorrNegCorrMinRelVal);
                       real("SpacingCondMeshDetection", SpacingCondMeshDetection);
                       real("SpacingCondMeshAcceptMin", SpacingCondMeshAcceptMin);
                       real("SpacingCondMeshAccept", SpacingCondMeshAcceptMax);
                       real("SpacingCondMeshAcceptMax", SpacingCondMeshAcceptMax);
                       real("MeshFftPeakThresholdFactor", MeshFftPeakThresholdFactor);
                       integer("SplitPaneWidthLimit", SplitPaneWidthLimit);
                       integer("MaxPaneWidth", MaxPaneWidth);
                       integer("PaneOverlapPercentage", PaneOverlapPercentage);
                       integer("BgrLenMono", BgrLenMono);
                       integer("TaperLenMono", TaperLenMono);
                       integer("BgrLenBi", BgrLenBi);
                       integer("TaperLenBi", TaperLenBi);
                       JsonKey::Apply(JsonKey::Bool(section, "DetailedLogging"), DetailedLogging);
                   });
}

AlgoBgRemoval::AlgoBgRemoval(const std::string& name) : Algo(name) {}

AlgoBgRemoval::~AlgoBgRemoval() = default;

void AlgoBgRemoval::ParseParamsFromJsonConfig() {
    ReadJsonConfig(jsonConfig, "AlgoBgRemoval::ParseParamsFromJsonConfig: JSON Exception - ",
                   [this](const Json::Value& root) {
                       const Json::Value& global = JsonKey::Section(root, jObjNameGlobal);
                       if (const auto timeZero = JsonKey::Integral(global, jPrmNameTimeZero))
                           params_.TimeZero.Set(static_cast<int>(std::min<unsigned>(*timeZero, INT_MAX)));
                       auto word = JsonKey::String(JsonKey::Section(root, name_), "Algorithm");
                       if (!word)
                           return;
                       std::transform(word->begin(), word->end(), word->begin(),
                                      [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                       const struct {
                           const char* word;
                           AlgoParamBgRemoval::AlgoType type;
                       } methods[] = {{"classify", AlgoParamBgRemoval::classify},
                                      {"median", AlgoParamBgRemoval::median},
                                      {"highpass", AlgoParamBgRemoval::highpass},
                                      {"surface", AlgoParamBgRemoval::surface}};
                       for (const auto& method : methods)
                           if (*word == method.word)
                               params_.Algorithm.Set(method.type);
                   });
}

void AlgoBgRemoval::Log(const std::string& text) const {
    const std::string line = "BG-Removal: " + text;
#pragma omp critical(TPX_BgRemovalLog)
    Logger::GetInstance().LogText(line.c_str());
}

void AlgoBgRemoval::Execute(const float* in, const ImageProps& inProps, float* out,
                            const ImageProps& outProps) const {
    const int samples = inProps.numSamples;
    const int traces = inProps.numTraces;
    const int bscans = inProps.numBscans;
    const int groupSize = ChannelGroup(bscans);
    RefreshInternalAlgoParams();
    const InternalAlgoParams& tuning = *GetInternalAlgoParams();
    const int method = params_.Algorithm.Get();
    if (method == AlgoParamBgRemoval::none || inProps.NumValues() == 0) {
        ParallelCopy(in, inProps.NumValues(), out);
        return;
    }

    Exception::RethrowIppAsCalcError([&] {
        IPP::Array<Ipp32f> monoMask(samples);
        IPP::Array<Ipp32f> biMask(samples);
        if (method == AlgoParamBgRemoval::surface) {
            const int monoLength = std::clamp(tuning.BgrLenMono, 0, samples);
            GenerateSurfaceBgrMask(monoMask, monoLength,
                                   std::clamp(tuning.TaperLenMono, 0, samples - monoLength));
            const int biLength = std::clamp(tuning.BgrLenBi, 0, samples);
            GenerateSurfaceBgrMask(biMask, biLength, std::clamp(tuning.TaperLenBi, 0, samples - biLength));
        }
        // The key is relative to the Nyquist frequency, the design to the
        // sampling rate.
        const std::vector<Ipp64f> lowpass =
            method == AlgoParamBgRemoval::classify
                ? ButterworthTaps(false, tuning.ClsFilterWn * 0.5, tuning.ClsFilterOrder)
                : std::vector<Ipp64f>();
        MeshResult mesh;
        mesh.gateWidth = tuning.ClsGateWidthNoMesh;
        if (method == AlgoParamBgRemoval::classify)
            mesh = DetectMesh(in, inProps, groupSize);

        // A pane width below one trace would leave nothing to process.
        const int maxPaneWidth = std::max(tuning.MaxPaneWidth, 1);
        const int requested = traces <= tuning.SplitPaneWidthLimit || method == AlgoParamBgRemoval::highpass
                                  ? 1
                                  : (traces + maxPaneWidth - 1) / maxPaneWidth;
        PaneSplitter panes(in, out, samples, traces, bscans, requested, tuning.PaneOverlapPercentage);
        if (panes.GetPaneCount() > 1 && params_.EnableLogging)
            Log("split to " + std::to_string(panes.GetPaneCount()) + " panes");
        while (panes.NextPane()) {
            const PaneJob job{panes.GetFirstTrace(),
                              panes.GetCurrentWidth(),
                              panes.GetPaneInput(),
                              panes.GetPaneOutput(),
                              lowpass,
                              tuning.ClsFilterOrder,
                              monoMask,
                              biMask,
                              mesh.gateWidth,
                              mesh.flag,
                              mesh.volume,
                              method,
                              params_.TimeZero.Get(),
                              groupSize,
                              inProps,
                              tuning};
            ParallelFor(bscans, [&](int b) { BgRemovalPaneWorker(b, job); });
            panes.StorePane();
        }

        if (method == AlgoParamBgRemoval::classify && mesh.flag) {
            // With a mesh under every monostatic channel, the bistatic
            // B-scans are taken over their whole depth from their
            // monostatic neighbours.
            const std::vector<float> removed(out, out + outProps.NumValues());
            AlgoBistaticReplacement replacement("");
            replacement.GetParams().ReplaceHeight.Set(outProps.numSamples);
            replacement.GetParams().CrossfadeLen.Set(0);
            replacement.GetParams().Enabled.Set(true);
            replacement.Execute(removed.data(), inProps, out, outProps);
            if (params_.EnableLogging)
                Log("bistatic B-scans replaced.");
        }
    });
}

} // namespace TPX
