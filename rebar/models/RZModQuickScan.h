#pragma once

#include "rebar/models/ARZModQuickScanGeneric.h"
#include "rebar/models/TRZModKnowledge.h"

namespace MIREL {

// The quick scan of the MR50 line. The scanner serial number is read from
// the knowledge base inside the quick-scan record, also when a separate
// knowledge base is in use: that one may come from another scanner.
class RZModQuickScan : public TRZModKnowledge<ARZModQuickScanGeneric> {
public:
    using TRZModKnowledge::TRZModKnowledge;
    const char* GetName() const override { return "Model.QuickScan.MR50"; }

protected:
    const std::uint8_t* FindKnowledgeBase() override;
    std::string ReadScannerSerial() override;
    const KnowledgeLayout& GetKnowledgeLayout() const override { return kKnowledgeLayoutMR50; }
};

// The quick scan of the MT40 line: scanner serial number in the scan record.
class RZModQuickScanClassic : public TRZModKnowledge<ARZModQuickScanGeneric> {
public:
    using TRZModKnowledge::TRZModKnowledge;
    const char* GetName() const override { return "Model.QuickScan.Classic"; }

protected:
    const std::uint8_t* FindKnowledgeBase() override;
    std::string ReadScannerSerial() override;
    const KnowledgeLayout& GetKnowledgeLayout() const override { return kKnowledgeLayoutMT40; }
};

} // namespace MIREL
