#pragma once

#include "rebar/vkf/VKF_Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VKF {

// The diameter names and diameters a result record carries, so that its
// diameter codes stay readable without the knowledge base they came from.
// Indexes are taken as unsigned 8-bit values.
class DiameterTable {
public:
    static constexpr float kDefaultDiameter = 10.0f; // millimetres

    void ClearDiameterNames() { names_.clear(); }
    void SetDiameterName(std::uint8_t index, const std::string& text);
    // Empty beyond the list.
    std::string GetDiameterName(std::uint8_t index) const;
    void ClearDiameters() { diameters_.clear(); }
    // Only a positive diameter is kept.
    void SetDiameter(std::uint8_t index, float value);
    // kDefaultDiameter beyond the list or where none was set.
    float GetDiameter(std::uint8_t index) const;

    // The two container sections a result record keeps them in: the names as
    // NUL-terminated texts, the diameters as 4-byte floats.
    std::uint32_t GetNameCount() const { return static_cast<std::uint32_t>(names_.size()); }
    std::uint32_t GetDiameterCount() const { return static_cast<std::uint32_t>(diameters_.size()); }
    const std::string& NameAt(std::uint32_t item) const { return names_[item]; }
    const float& DiameterAt(std::uint32_t item) const { return diameters_[item]; }
    void BeginNames(std::uint32_t items) { names_.assign(items, std::string()); }
    void BeginDiameters(std::uint32_t items) { diameters_.assign(items, 0.0f); }
    void TakeName(std::uint32_t item, const VKF_Item& record);
    // False for an item that is no float.
    bool TakeDiameter(std::uint32_t item, const VKF_Item& record);
    void ConvertFromBigEndian();
    void Clear();

private:
    std::vector<std::string> names_;
    std::vector<float> diameters_;
};

} // namespace VKF
