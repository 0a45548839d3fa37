/*
 * Gives all scan kinds a common base that answers the model interface from borrowed links to the
 * document's modules. Text passes through three layers: the UTF-8 operations reach the adapter,
 * while the Latin-1 and wide ones convert and then call the UTF-8 ones. Operations that need a
 * knowledge base give neutral answers here and are meant to be overridden by the scan kinds, which
 * get at the links and result buffers through the protected accessors. The links are valid only
 * after AttachToKernel has run with a kernel, and many getters return references into buffers that
 * a later call overwrites.
 */
#pragma once

#include "rebar/kernel/DocumentModules.h"
#include "rebar/kernel/VKF_UTF8_Converter.h"
#include "rebar/records/MarkerRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MIREL {

class IDocumentAnalysis;
class IStatusHolder;
class RZXAGeneric;

// The model of any scan kind: every operation goes to the partner module
// that holds the data, mostly the document's VKF adapter, and answers the
// neutral value when that partner is missing. It keeps only what lives no
// longer than the open document: the calibration values, the display option
// and surface, the text buffers of the Latin-1 and wide layers and a copy of
// the markers.
//
// The layers above the stored UTF-8 call the lower ones through the
// interface, so a scan kind's override of a lower operation reaches them.
class RZModGeneric : public ARZModel {
public:
    // Attaches nothing: the links stay null and the getters give neutral values until
    // AttachToKernel runs with a kernel.
    RZModGeneric() : ARZModel(nullptr) {}
    explicit RZModGeneric(AKernel* kernel);

    const char* GetName() const override { return "Model.Generic"; }
    void Reset() override;
    void AttachToKernel() override;
    // The one link accessor that can be overridden. This class's own methods use the pointer
    // directly, so an override does not change where UseCalibration or GetAnalysisFlag go.
    virtual IDocumentAnalysis* GetAnalysisLink() const { return analysis_; }

    void SetLocation(const std::string& text) override;
    const std::string& GetLocation() override;
    void SetOperator(const std::string& text) override;
    const std::string& GetOperator() override;
    void SetCustomer(const std::string& text) override;
    const std::string& GetCustomer() override;
    void SetProject(const std::string& text) override;
    const std::string& GetProject() override;
    void SetComment(const std::string& text) override;
    const std::string& GetComment() override;
    const std::string& GetDateTimeString() override;
    void GetDateTime(RZDateTime& dateTime) override;
    const std::string& GetDocumentName() override;
    const std::string& GetDeviceSerialNumber() override;
    // There is no serial to read without a knowledge base or raw data; a scan kind's override also
    // serves the wide getter below.
    const std::string& GetScannerSerialNumber() override { return Empty(); }
    const std::string& GetVersion() override;

    // The Latin-1 byte E9, for example, reaches SetLocation as the two UTF-8 bytes C3 A9.
    void SetLocationLatin1(const std::string& text) override { SetLocation(FromLatin1(text)); }
    const std::string& GetLocationLatin1() override { return ToLatin1(GetLocation()); }
    void SetOperatorLatin1(const std::string& text) override { SetOperator(FromLatin1(text)); }
    const std::string& GetOperatorLatin1() override { return ToLatin1(GetOperator()); }
    void SetCustomerLatin1(const std::string& text) override { SetCustomer(FromLatin1(text)); }
    const std::string& GetCustomerLatin1() override { return ToLatin1(GetCustomer()); }
    void SetProjectLatin1(const std::string& text) override { SetProject(FromLatin1(text)); }
    const std::string& GetProjectLatin1() override { return ToLatin1(GetProject()); }
    void SetCommentLatin1(const std::string& text) override { SetComment(FromLatin1(text)); }
    const std::string& GetCommentLatin1() override { return ToLatin1(GetComment()); }
    const std::string& GetDocumentNameLatin1() override { return ToLatin1(GetDocumentName()); }

    // Wide text goes straight to UTF-8: every character is kept, whatever
    // the locale.
    void SetLocationW(const std::u16string& text) override { SetLocation(FromWide(text)); }
    // The wide getters share one buffer, separate from the Latin-1 one: a wide result is
    // overwritten by the next wide call but not by a Latin-1 call.
    const std::u16string& GetLocationW() override { return ToWide(GetLocation()); }
    void SetOperatorW(const std::u16string& text) override { SetOperator(FromWide(text)); }
    const std::u16string& GetOperatorW() override { return ToWide(GetOperator()); }
    void SetCustomerW(const std::u16string& text) override { SetCustomer(FromWide(text)); }
    const std::u16string& GetCustomerW() override { return ToWide(GetCustomer()); }
    void SetProjectW(const std::u16string& text) override { SetProject(FromWide(text)); }
    const std::u16string& GetProjectW() override { return ToWide(GetProject()); }
    void SetCommentW(const std::u16string& text) override { SetComment(FromWide(text)); }
    const std::u16string& GetCommentW() override { return ToWide(GetComment()); }
    const std::u16string& GetDateTimeStringW() override { return ToWide(GetDateTimeString()); }
    const std::u16string& GetDocumentNameW() override { return ToWide(GetDocumentName()); }
    const std::u16string& GetDeviceSerialNumberW() override { return ToWide(GetDeviceSerialNumber()); }
    const std::u16string& GetScannerSerialNumberW() override { return ToWide(GetScannerSerialNumber()); }
    const std::u16string& GetVersionW() override { return ToWide(GetVersion()); }

    void SetOverlay(std::uint32_t value) override;
    std::uint32_t GetOverlay() override;
    // While this stays 0, no index is below the count, so this class's SetDiameterIndex passes 254
    // to the adapter whatever it is given. A scan kind with a diameter table must override it.
    std::uint8_t GetDiameterCount() override { return 0; }
    const std::string& GetDiameterName(std::uint8_t) override { return Empty(); }
    // The same 10.0 mm that ReadDiameterValue gives for an index past the count, so callers see
    // one default with or without a knowledge base.
    float GetDiameterValue(std::uint8_t) override { return kDefaultDiameter; }
    const std::string& GetKnowledgeBaseName() override { return Empty(); }
    const std::string& GetKnowledgeBaseLabel() override { return Empty(); }
    const std::u16string& GetDiameterNameW(std::uint8_t index) override {
        return ToWide(GetDiameterName(index));
    }
    const std::u16string& GetKnowledgeBaseNameW() override { return ToWide(GetKnowledgeBaseName()); }
    const std::u16string& GetKnowledgeBaseLabelW() override { return ToWide(GetKnowledgeBaseLabel()); }

    std::uint8_t GetEffectiveDiameterIndex() override { return kNoDiameter; }
    void SetDiameterIndexUse(bool use) override;
    bool GetDiameterIndexUse() override;
    void SetDiameterIndex(std::uint8_t index) override;
    std::uint8_t GetDiameterIndex() override;
    std::uint8_t GetDetectedDiameterIndex() override;

    bool HasCalibration() override;
    void UseCalibration() override;
    void ResetCalibration() override;
    bool IsCalibrationUsed() override;
    // Changes only the model's value, not the adapter's record. The next attach drops it, and
    // UseCalibration replaces it when the adapter has a record.
    void SetCalibratedDiameterCode(std::uint8_t code) override { calibratedCode_ = code; }
    std::uint8_t GetCalibratedDiameterCode() override { return calibratedCode_; }
    void SetCalibratedCover(std::int32_t cover) override { calibratedCover_ = cover; }
    std::int32_t GetCalibratedCover() override { return calibratedCover_; }
    // Wider than what is read: a value taken from the record is a single unsigned byte, so 0 to
    // 255.
    void SetCalibrationByte(std::int32_t value) override { calibrationByte_ = value; }
    std::int32_t GetCalibrationByte() override { return calibrationByte_; }

    bool IsAnalysable() override;
    void ClearResults() override;
    bool AreResultsComplete() override;
    void SetDisplayOption(std::uint8_t value) override;
    std::uint8_t GetDisplayOption() override { return displayOption_; }

    bool HasSound() override;
    void GetSound(VKF::SoundClip& clip) override;
    std::uint32_t GetSoundType() override;
    bool LoadSound(const char* path) override;
    bool SaveSound(const char* path) override;
    // The converted path is a temporary that lives until SaveSound returns, so the pointer is good
    // for the call but must not be kept beyond it.
    bool SaveSoundW(const std::u16string& path) override { return SaveSound(FromWide(path).c_str()); }
    bool SaveSoundW2(const std::u16string& path) override { return SaveSound(FromWide(path).c_str()); }

    // Null when the model is not attached or the kernel has no such module; callers have to check,
    // as for the display document.
    IDocumentProcessing* GetProcessingDocument() override { return processing_; }
    IDocumentDisplay* GetDisplayDocument() override { return display_; }
    std::uint8_t GetAnalysisFlag() override;
    void SetDisplayDC(DisplayHandle handle) override;
    DisplayHandle GetDisplayBitmap() override;

    bool HasMarkers() override;
    void ClearMarkers() override;
    void AddMarker(const VKF::MarkerEntry& marker) override;
    void SetMarkers(const std::vector<VKF::MarkerEntry>& markers) override;
    const std::vector<VKF::MarkerEntry>& GetMarkers() override;

protected:
    // Means no diameter. It lies far above the last table index, 11, so it cannot be mistaken for
    // an entry.
    static constexpr std::uint8_t kNoDiameter = 254;
    // KnowledgeReading.cpp holds a constant of its own with this value; change both together or
    // the two paths give different defaults.
    static constexpr float kDefaultDiameter = 10.0f; // millimetres

    static const std::string& Empty();
    // May be null, and points to the general adapter type; the block scans cast it to their own
    // adapter and test the result before use.
    RZXAGeneric* GetAdapterLink() const { return adapter_; }
    IStatusHolder* GetStatusLink() const { return status_; }
    ARZDocumentDisplay* GetDisplayLink() const { return display_; }

    // The result buffers of the scan kinds' serial number and knowledge-base
    // texts; each holds until the next call of its operation.
    std::string& SerialBuffer() { return scannerSerial_; }
    // Apart from the serial buffer, so a serial and a diameter name can be held side by side, but
    // two diameter names cannot: fetching index 1 replaces the text of index 0.
    std::string& DiameterNameBuffer() { return diameterName_; }
    std::string& KnowledgeNameBuffer() { return knowledgeName_; }
    std::string& KnowledgeLabelBuffer() { return knowledgeLabel_; }

private:
    // Run at the start of both Reset and AttachToKernel, so no pointer from an earlier document
    // remains when attaching ends early.
    void ClearLinks();
    // Takes code, cover and direction of the adapter's calibration record.
    void ReadCalibration();
    // Returns a new string and leaves the shared buffers alone, which is why it can be const while
    // ToLatin1 and ToWide cannot.
    std::string FromLatin1(const std::string& text) const { return converter_.Latin1ToUTF8(text); }
    std::string FromWide(const std::u16string& text) const { return converter_.WideToUTF8(text); }
    const std::string& ToLatin1(const std::string& utf8);
    const std::u16string& ToWide(const std::string& utf8);
    // The getter is given as a member pointer, so the test for a missing adapter is written once
    // for all texts.
    const std::string& AdapterText(const std::string& (RZXAGeneric::*get)() const) const;
    void SetAdapterText(void (RZXAGeneric::*set)(const std::string&), const std::string& text);

    // The links are borrowed and never deleted here. They are read once per attach, so a module
    // exchanged later is noticed only when AttachToKernel runs again.
    RZXAGeneric* adapter_ = nullptr;
    ARZDocumentDisplay* display_ = nullptr;
    IDocumentProcessing* processing_ = nullptr;
    IDocumentAnalysis* analysis_ = nullptr;
    IStatusHolder* status_ = nullptr;
    VKF::VKF_UTF8_Converter converter_;
    std::string narrow_;
    std::u16string wide_;
    // Outlives Reset and attaching, because the surface belongs to the caller's window side and
    // not to one document.
    DisplayHandle dc_ = nullptr;
    std::string diameterName_;
    std::string scannerSerial_;
    std::string knowledgeName_;
    std::string knowledgeLabel_;
    // The calibration fields start with the values ClearLinks sets; keep the two places alike, so
    // that a new model and a reset one answer the same.
    std::uint8_t calibratedCode_ = kNoDiameter;
    std::int32_t calibratedCover_ = 0;
    // Stays 1 until a status holder supplies its value or SetDisplayOption is called.
    std::uint8_t displayOption_ = 1;
    std::int32_t calibrationByte_ = 0;
    // A copy for handing out by reference; the adapter's record is what counts, and GetMarkers
    // reloads from it each time.
    std::vector<VKF::MarkerEntry> markers_;
};

} // namespace MIREL
