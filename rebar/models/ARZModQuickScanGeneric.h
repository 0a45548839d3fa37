/*
 * Adds the line-scan side to the generic model: the interface comes in as a virtual base, and the
 * text, diameter, calibration and marker operations are inherited from RZModGeneric. Trigger and
 * cut-off are each held as a value plus a flag, so whether they are on is answered from the model
 * and not from the document. The quick-scan pointers stand beside the links of the base class and,
 * like those, depend on the kernel the model is attached to.
 */
#pragma once

#include "rebar/kernel/IActiveQuickScanModel.h"
#include "rebar/models/RZModGeneric.h"
#include "rebar/records/LineResults.h"

#include <cstdint>
#include <vector>

namespace MIREL {

// Only pointers to these classes appear below, so their names are enough here; code that calls
// through the pointers needs the full headers.
class IDDQuickScanZoom;
class IDPQuickScan;
class RZXAQuickScanGeneric;

// The model of a line scan: cursor, the zoom of the display document,
// trigger and cut-off, line results and their statistics. Trigger and
// cut-off are switched off in the document by the value 101; the model keeps
// the last value set, so switching on again restores it.
class ARZModQuickScanGeneric : public RZModGeneric, public virtual IActiveQuickScanModel {
public:
    ARZModQuickScanGeneric() = default;
    // The base constructor runs only its own AttachToKernel and does so before the members below
    // are initialised, so the quick-scan links cannot be filled from there.
    explicit ARZModQuickScanGeneric(AKernel* kernel);

    const char* GetName() const override { return "Model.QuickScan.Generic"; }
    void Reset() override;
    // The base version knows only the common links; the two quick-scan pointers are private to
    // this class and have to be kept in step here.
    void AttachToKernel() override;

    std::uint8_t GetEffectiveDiameterIndex() override;
    void SetDiameterIndexUse(bool use) override;
    void SetDiameterIndex(std::uint8_t index) override;
    std::uint8_t GetDiameterIndex() override;

    void SetCursorPosition(std::uint32_t position) override;
    std::uint32_t GetCursorPosition() override;
    std::uint32_t GetResultCountUpTo(std::uint32_t resultClass) override;
    std::uint16_t GetProcessingValue3() override;
    std::uint16_t GetLineLength() override;
    bool IsLineReversed() override;
    std::uint16_t GetProcessingValue6() override;
    void SetZoomed(bool zoomed) override;
    bool IsZoomed() override;
    void SetZoomLevel(std::uint8_t level) override;
    std::uint8_t GetZoomLevel() override;
    void SetZoomPosition(std::int32_t position) override;
    std::int32_t GetZoomPosition() override;
    std::int32_t GetZoomWindowSize() override;
    std::int32_t GetVisibleStart() override;
    std::int32_t GetVisibleEnd() override;
    bool IsAtStart() override;
    bool IsAtEnd() override;
    void SetZoomMode(std::int32_t mode) override;
    std::int32_t GetZoomMode() override;
    void SetWindowStart(float start) override;
    void SetWindowWidth(float width) override;
    void SetTriggerOn(bool on) override;
    bool IsTriggerOn() override { return triggerOn_; }
    void SetTriggerValue(std::uint32_t value) override;
    void SetTriggerComponents(std::uint8_t first, std::uint8_t second, std::uint8_t third) override;
    void SetTriggerComponent1(std::uint8_t value) override;
    void SetTriggerComponent2(std::uint8_t value) override;
    void SetTriggerComponent3(std::uint8_t value) override;
    std::uint32_t GetTriggerValue() override;
    std::uint8_t GetTriggerComponent1() override;
    std::uint8_t GetTriggerComponent2() override;
    std::uint8_t GetTriggerComponent3() override;
    void SetCutoffOn(bool on) override;
    bool IsCutoffOn() override { return cutoffOn_; }
    void SetCutoffValue(std::uint32_t value) override;
    // Answers from the model's field: with a cut-off of 40 switched off, the document holds 101
    // but this still gives 40.
    std::uint32_t GetCutoffValue() override { return cutoffValue_; }
    // Hands out a reference, so a caller that must keep the entries should copy them.
    const std::vector<VKF::LineResultEntry>& GetLineResults() override;
    const VKF::LineStatistics& GetLineStatistics() override;
    std::uint8_t GetLineCode() override;
    std::uint32_t GetStoredResultCountUpTo(std::uint32_t resultClass) override;

protected:
    RZXAQuickScanGeneric* GetQuickAdapter() const;

private:
    // Sets one byte of the packed trigger value.
    void SetTriggerByte(int component, std::uint8_t value);
    void ClearLineResults();

    // Null until the model has found its partners. The class declares no destructor, so it does
    // not release them.
    IDPQuickScan* quickProcessing_ = nullptr;
    IDDQuickScanZoom* quickDisplay_ = nullptr;
    VKF::LineStatistics statistics_;
    std::vector<VKF::LineResultEntry> lineResults_;
    std::uint32_t cursorPosition_ = 0;
    // One packed value carries all three component bytes. Until something is set it holds 100, one
    // below the 101 that means off.
    std::uint32_t triggerValue_ = 100;
    std::uint32_t cutoffValue_ = 100;
    bool triggerOn_ = false;
    bool cutoffOn_ = false;
};

} // namespace MIREL
