#pragma once

#include "rebar/adapters/RZXABlockScan.h"
#include "rebar/models/ARZModBlockScanGeneric.h"
#include "rebar/models/TRZModKnowledge.h"

#include <functional>

namespace MIREL {

// A block variant over its line's block adapter: selection and view go to
// the adapter too, the results come from it in both views (the whole block's
// gathered ones in the whole view), and the knowledge base is that of the
// selected sub-scan, or of the first one with data when the selected one is
// empty.
template <typename Adapter> class TRZModBlockScanOf : public TRZModKnowledge<ARZModBlockScanGeneric> {
public:
    using TRZModKnowledge::TRZModKnowledge;

    void SelectSubScanIndex(std::uint8_t index) override {
        ARZModBlockScanGeneric::SelectSubScanIndex(index);
        if (Adapter* adapter = GetBlockAdapter()) {
            adapter->SelectSubScan(index);
        }
    }
    void SetSubScanView(bool subScan) override {
        ARZModBlockScanGeneric::SetSubScanView(subScan);
        if (Adapter* adapter = GetBlockAdapter()) {
            adapter->SetSubScanMode(subScan);
        }
    }
    bool HasSubScan(std::uint8_t row, std::uint8_t column) override {
        Adapter* adapter = GetBlockAdapter();
        return adapter && adapter->HasSubScan(IndexOf(row, column));
    }

protected:
    Adapter* GetBlockAdapter() const { return dynamic_cast<Adapter*>(GetAdapterLink()); }
    VKF::ERDResult_Area* FindResultRecord() override {
        Adapter* adapter = GetBlockAdapter();
        return adapter ? adapter->GetAreaResultRecord() : nullptr;
    }
    const std::uint8_t* FindKnowledgeBase() override {
        return LookUp([](Adapter& adapter) { return adapter.GetKnowledgeBase(); });
    }

    // Takes a record of a sub-scan with data and leaves the adapter's
    // selection and view as they were; null when no sub-scan has data. The
    // record belongs to the document and outlives the switching.
    const std::uint8_t* LookUp(const std::function<const std::uint8_t*(Adapter&)>& take) {
        Adapter* adapter = GetBlockAdapter();
        if (!adapter) {
            return nullptr;
        }
        const std::uint8_t selected = adapter->GetSelectedSubScan();
        const bool view = adapter->IsSubScanMode();
        if (!view) {
            adapter->SetSubScanMode(true);
        }
        if (!adapter->HasSubScan(selected)) {
            std::uint8_t index = 0;
            while (index < kSubScans && !adapter->HasSubScan(index)) {
                ++index;
            }
            if (index == kSubScans) {
                adapter->SetSubScanMode(view);
                return nullptr;
            }
            adapter->SelectSubScan(index);
        }
        const std::uint8_t* record = take(*adapter);
        adapter->SelectSubScan(selected);
        adapter->SetSubScanMode(view);
        return record;
    }
};

// The block scan of the MR50 line.
class RZModBlockScan : public TRZModBlockScanOf<RZXABlockScan> {
public:
    using TRZModBlockScanOf::TRZModBlockScanOf;
    const char* GetName() const override { return "Model.BlockScan.MR50"; }

protected:
    std::string ReadScannerSerial() override;
    const KnowledgeLayout& GetKnowledgeLayout() const override { return kKnowledgeLayoutMR50; }
};

// The block scan of the MT40 line.
class RZModBlockScanTest : public TRZModBlockScanOf<RZXABlockScanTest> {
public:
    using TRZModBlockScanOf::TRZModBlockScanOf;
    const char* GetName() const override { return "Model.BlockScan.Test"; }

protected:
    std::string ReadScannerSerial() override;
    const KnowledgeLayout& GetKnowledgeLayout() const override { return kKnowledgeLayoutMT40; }
};

} // namespace MIREL
