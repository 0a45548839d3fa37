#pragma once

#include "rebar/kernel/DisplayHandle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VKF {
struct MarkerEntry;
struct SoundClip;
} // namespace VKF

namespace MIREL {

class IDocumentDisplay;
class IDocumentProcessing;

// A document's date and time; the last field is always 0.
struct RZDateTime {
    std::uint16_t year = 2002;
    std::uint16_t month = 1;
    std::uint16_t day = 1;
    std::uint16_t hour = 12;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint32_t reserved = 0;
};

// The open rebar-scanner document as everything outside the kernel reads and
// changes it: the information texts in three layers (stored UTF-8, Latin-1
// and wide), knowledge base, diameters, calibration, results, sound, display
// and markers. The order of the operations is part of the interface: the
// commands and documents of the line refer to them by their place.
//
// Text getters answer references that hold until the next getter of the same
// layer (Latin-1 and wide) or while the document keeps the text (UTF-8).
class IActiveModel {
public:
    virtual ~IActiveModel() = default;

    virtual void SetLocation(const std::string& text) = 0;
    virtual const std::string& GetLocation() = 0;
    virtual void SetOperator(const std::string& text) = 0;
    virtual const std::string& GetOperator() = 0;
    virtual void SetCustomer(const std::string& text) = 0;
    virtual const std::string& GetCustomer() = 0;
    virtual void SetProject(const std::string& text) = 0;
    virtual const std::string& GetProject() = 0;
    virtual void SetComment(const std::string& text) = 0;
    virtual const std::string& GetComment() = 0;
    virtual const std::string& GetDateTimeString() = 0;
    virtual void GetDateTime(RZDateTime& dateTime) = 0;
    virtual const std::string& GetDocumentName() = 0;
    virtual const std::string& GetDeviceSerialNumber() = 0;
    virtual const std::string& GetScannerSerialNumber() = 0;
    virtual const std::string& GetVersion() = 0;

    virtual void SetLocationLatin1(const std::string& text) = 0;
    virtual const std::string& GetLocationLatin1() = 0;
    virtual void SetOperatorLatin1(const std::string& text) = 0;
    virtual const std::string& GetOperatorLatin1() = 0;
    virtual void SetCustomerLatin1(const std::string& text) = 0;
    virtual const std::string& GetCustomerLatin1() = 0;
    virtual void SetProjectLatin1(const std::string& text) = 0;
    virtual const std::string& GetProjectLatin1() = 0;
    virtual void SetCommentLatin1(const std::string& text) = 0;
    virtual const std::string& GetCommentLatin1() = 0;
    virtual const std::string& GetDocumentNameLatin1() = 0;

    virtual void SetLocationW(const std::u16string& text) = 0;
    virtual const std::u16string& GetLocationW() = 0;
    virtual void SetOperatorW(const std::u16string& text) = 0;
    virtual const std::u16string& GetOperatorW() = 0;
    virtual void SetCustomerW(const std::u16string& text) = 0;
    virtual const std::u16string& GetCustomerW() = 0;
    virtual void SetProjectW(const std::u16string& text) = 0;
    virtual const std::u16string& GetProjectW() = 0;
    virtual void SetCommentW(const std::u16string& text) = 0;
    virtual const std::u16string& GetCommentW() = 0;
    virtual const std::u16string& GetDateTimeStringW() = 0;
    virtual const std::u16string& GetDocumentNameW() = 0;
    virtual const std::u16string& GetDeviceSerialNumberW() = 0;
    virtual const std::u16string& GetScannerSerialNumberW() = 0;
    virtual const std::u16string& GetVersionW() = 0;

    virtual void SetOverlay(std::uint32_t value) = 0;
    virtual std::uint32_t GetOverlay() = 0;
    virtual std::uint8_t GetDiameterCount() = 0;
    virtual const std::string& GetDiameterName(std::uint8_t index) = 0;
    // Millimetres.
    virtual float GetDiameterValue(std::uint8_t index) = 0;
    virtual const std::string& GetKnowledgeBaseName() = 0;
    virtual const std::string& GetKnowledgeBaseLabel() = 0;
    virtual const std::u16string& GetDiameterNameW(std::uint8_t index) = 0;
    virtual const std::u16string& GetKnowledgeBaseNameW() = 0;
    virtual const std::u16string& GetKnowledgeBaseLabelW() = 0;

    // Diameter indexes and codes: 254 means none.
    virtual std::uint8_t GetEffectiveDiameterIndex() = 0;
    virtual void SetDiameterIndexUse(bool use) = 0;
    virtual bool GetDiameterIndexUse() = 0;
    virtual void SetDiameterIndex(std::uint8_t index) = 0;
    virtual std::uint8_t GetDiameterIndex() = 0;
    virtual std::uint8_t GetDetectedDiameterIndex() = 0;

    virtual bool HasCalibration() = 0;
    virtual void UseCalibration() = 0;
    virtual void ResetCalibration() = 0;
    virtual bool IsCalibrationUsed() = 0;
    virtual void SetCalibratedDiameterCode(std::uint8_t code) = 0;
    virtual std::uint8_t GetCalibratedDiameterCode() = 0;
    virtual void SetCalibratedCover(std::int32_t cover) = 0;
    virtual std::int32_t GetCalibratedCover() = 0;
    // The direction of the calibration bar, 1 or 2.
    virtual void SetCalibrationByte(std::int32_t value) = 0;
    virtual std::int32_t GetCalibrationByte() = 0;

    virtual bool IsAnalysable() = 0;
    virtual void ClearResults() = 0;
    virtual bool AreResultsComplete() = 0;
    virtual void SetDisplayOption(std::uint8_t value) = 0;
    virtual std::uint8_t GetDisplayOption() = 0;

    virtual bool HasSound() = 0;
    // All zero without a clip; the bytes belong to the document.
    virtual void GetSound(VKF::SoundClip& clip) = 0;
    virtual std::uint32_t GetSoundType() = 0;
    // A null path removes the clip.
    virtual bool LoadSound(const char* path) = 0;
    virtual bool SaveSound(const char* path) = 0;
    virtual bool SaveSoundW(const std::u16string& path) = 0;
    virtual bool SaveSoundW2(const std::u16string& path) = 0;

    virtual IDocumentProcessing* GetProcessingDocument() = 0;
    virtual IDocumentDisplay* GetDisplayDocument() = 0;
    virtual std::uint8_t GetAnalysisFlag() = 0;
    virtual void SetDisplayDC(DisplayHandle handle) = 0;
    virtual DisplayHandle GetDisplayBitmap() = 0;

    virtual bool HasMarkers() = 0;
    virtual void ClearMarkers() = 0;
    virtual void AddMarker(const VKF::MarkerEntry& marker) = 0;
    virtual void SetMarkers(const std::vector<VKF::MarkerEntry>& markers) = 0;
    // A copy of the document's markers, refilled on every call.
    virtual const std::vector<VKF::MarkerEntry>& GetMarkers() = 0;
};

} // namespace MIREL
