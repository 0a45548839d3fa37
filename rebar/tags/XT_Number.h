#pragma once

#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/SingleValue.h"
#include "rebar/vkf/VKF_Node.h"

#include <cstdint>

namespace VKF {

// The value type a numeric tag is written as, by the width and sign it is
// held at.
template <typename T> struct XT_NumberType;
template <> struct XT_NumberType<std::uint16_t> {
    static constexpr auto kWrite = &AVKF_Visitor::WriteSHORT;
    static constexpr auto kGet = &AVKF_Visitor::GetSHORT;
};
template <> struct XT_NumberType<std::int16_t> {
    static constexpr auto kWrite = &AVKF_Visitor::WriteSSHORT;
    static constexpr auto kGet = &AVKF_Visitor::GetSSHORT;
};
template <> struct XT_NumberType<std::uint32_t> {
    static constexpr auto kWrite = &AVKF_Visitor::WriteLONG;
    static constexpr auto kGet = &AVKF_Visitor::GetLONG;
};
template <> struct XT_NumberType<std::int32_t> {
    static constexpr auto kWrite = &AVKF_Visitor::WriteSLONG;
    static constexpr auto kGet = &AVKF_Visitor::GetSLONG;
};

// A tag holding one number with a default. A value read with another count
// than 1 (or of another type) is counted as an error and the tag keeps its
// current value; the tag's own corrections apply either way.
template <typename T> class XT_Number : public VKF_Node {
public:
    void Reset() override { value_ = default_; }
    std::uint16_t GetTagId() const override { return tagId_; }
    void Accept(AVKF_Visitor* visitor) override {
        if (visitor) {
            (visitor->*XT_NumberType<T>::kWrite)(1, &value_);
        }
    }
    void Read(AVKF_Visitor* visitor) override {
        if (!visitor) {
            return;
        }
        if (const std::optional<T> value = GetSingleValue(*visitor, XT_NumberType<T>::kGet)) {
            value_ = *value;
        }
        value_ = CorrectRead(value_);
    }
    virtual void SetValue(T value) { value_ = CorrectSet(value); }
    virtual T GetValue() const { return value_; }

protected:
    XT_Number(std::uint16_t tagId, T defaultValue)
        : tagId_(tagId), default_(defaultValue), value_(defaultValue) {}
    virtual T CorrectSet(T value) const { return value; }
    virtual T CorrectRead(T value) const { return value; }

private:
    std::uint16_t tagId_;
    T default_;
    T value_;
};

} // namespace VKF
