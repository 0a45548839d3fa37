#pragma once

#include "rebar/models/ARZModImageScanGeneric.h"
#include "rebar/models/TRZModKnowledge.h"

namespace MIREL {

// The image scan of the MR50 line: knowledge base as its adapter reports it,
// scanner serial number in the knowledge base.
class RZModImageScan : public TRZModKnowledge<ARZModImageScanGeneric> {
public:
    using TRZModKnowledge::TRZModKnowledge;
    const char* GetName() const override { return "Model.ImageScan.MR50"; }

protected:
    const std::uint8_t* FindKnowledgeBase() override;
    std::string ReadScannerSerial() override;
    const KnowledgeLayout& GetKnowledgeLayout() const override { return kKnowledgeLayoutMR50; }
};

// The image scan of the MT40 line: scanner serial number in the scan record.
class RZModImageScanClassic : public TRZModKnowledge<ARZModImageScanGeneric> {
public:
    using TRZModKnowledge::TRZModKnowledge;
    const char* GetName() const override { return "Model.ImageScan.Classic"; }

protected:
    const std::uint8_t* FindKnowledgeBase() override;
    std::string ReadScannerSerial() override;
    const KnowledgeLayout& GetKnowledgeLayout() const override { return kKnowledgeLayoutMT40; }
};

} // namespace MIREL
