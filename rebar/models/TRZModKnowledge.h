#pragma once

#include "rebar/models/KnowledgeReading.h"
#include "rebar/records/KnowledgeBase.h"

#include <cstdint>
#include <string>

namespace MIREL {

// The scanner serial number and the knowledge-base operations of a device
// variant, over the scan-kind model Base. The variant says where its
// knowledge base and serial field are; without them the answers are those
// of the generic model and the serial number is the device's.
template <typename Base> class TRZModKnowledge : public Base {
public:
    using Base::Base;

    const std::string& GetScannerSerialNumber() override {
        std::string& serial = this->SerialBuffer();
        serial = ReadScannerSerial();
        return serial.empty() ? this->GetDeviceSerialNumber() : serial;
    }
    std::uint8_t GetDiameterCount() override { return ReadDiameterCount(FindKnowledgeBase()); }
    const std::string& GetDiameterName(std::uint8_t index) override {
        std::string& name = this->DiameterNameBuffer();
        name = ReadDiameterName(FindKnowledgeBase(), GetKnowledgeLayout(), index);
        return name;
    }
    float GetDiameterValue(std::uint8_t index) override {
        return ReadDiameterValue(FindKnowledgeBase(), GetKnowledgeLayout(), index);
    }
    const std::string& GetKnowledgeBaseName() override {
        return ReadText(this->KnowledgeNameBuffer(), VKF::KnowledgeMR50::kName);
    }
    const std::string& GetKnowledgeBaseLabel() override {
        return ReadText(this->KnowledgeLabelBuffer(), VKF::KnowledgeMR50::kLabel);
    }

protected:
    static constexpr std::size_t kTextSize = 16;

    virtual const std::uint8_t* FindKnowledgeBase() = 0;
    // Empty when the device left the field empty.
    virtual std::string ReadScannerSerial() = 0;
    virtual const KnowledgeLayout& GetKnowledgeLayout() const = 0;

private:
    const std::string& ReadText(std::string& buffer, std::size_t offset) {
        const std::uint8_t* knowledge = FindKnowledgeBase();
        buffer = knowledge ? ReadFieldText(knowledge + offset, kTextSize) : std::string();
        return buffer;
    }
};

} // namespace MIREL
