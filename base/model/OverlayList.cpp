/*
 * Converts the overlay layers to and from JSON and sums the depth they add. Thickness is in metres
 * in the text and in millimetres in memory. Reading checks each member and collects the layers
 * separately, so that the list is replaced as a whole or not at all; errors raised while
 * converting layers are logged and not passed on.
 */
#include "base/model/OverlayList.h"

#include "common/JsonParse.h"
#include "common/JsonText.h"
#include "common/Log.h"

#include <json/reader.h>
#include <json/value.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {
constexpr double MillimetresPerMetre = 1000.0;

// A member that the layer cannot take; caught with the JSON library's own
// errors so that both are logged the same way.
class LayerMemberError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number, where a boolean counts as 1 or 0; absent gives 0.
double ReadNumber(const Json::Value& layer, const char* key) {
    // Indexing a constant value yields null for an absent key and adds nothing to the document.
    const Json::Value& member = layer[key];
    if (member.isNull())
        return 0.0;
    if (member.isBool())
        return member.asBool() ? 1.0 : 0.0;
    if (!member.isNumeric())
        throw LayerMemberError(std::string("Overlay member \"") + key + "\" is not a number");
    return member.asDouble();
}

OverlayLayer ReadLayer(const Json::Value& element) {
    // A null element is accepted and reads as an object without members: an empty name, thickness
    // 0, permittivity 0 and enabled.
    if (!element.isObject() && !element.isNull())
        throw LayerMemberError("An overlay layer is not a JSON object");
    OverlayLayer layer;
    const Json::Value& name = element["Name"];
    if (name.isString() || name.isBool())
        layer.name = name.asString();
    else if (!name.isNull())
        throw LayerMemberError("Overlay member \"Name\" is not a text");
    // A stored 0.05 m becomes 50 mm. The product can overflow to infinity even when the stored
    // number is finite, so the finite check comes after it.
    layer.thickness = ReadNumber(element, "Thickness") * MillimetresPerMetre;
    layer.permittivity = ReadNumber(element, "Permittivity");
    const Json::Value& enabled = element["Enabled"];
    // Anything but a boolean, including an absent member, counts as enabled.
    layer.enabled = enabled.isBool() ? enabled.asBool() : true;
    // The shift takes the square root of the permittivity: a negative or
    // infinite one, or an infinite thickness, would place the volumes at NaN.
    if (!std::isfinite(layer.thickness))
        throw LayerMemberError("Overlay thickness is not finite");
    if (!std::isfinite(layer.permittivity) || layer.permittivity < 0.0)
        throw LayerMemberError("Overlay permittivity is negative or not finite");
    return layer;
}
} // namespace

std::string OverlayList::ToJson() const {
    try {
        Json::Value array(Json::arrayValue);
        for (const OverlayLayer& layer : layers) {
            Json::Value element(Json::objectValue);
            element["Name"] = layer.name;
            element["Thickness"] = layer.thickness / MillimetresPerMetre;
            element["Permittivity"] = layer.permittivity;
            element["Enabled"] = layer.enabled;
            array.append(element);
        }
        return ToStyledJson(array);
    } catch (const std::runtime_error& e) {
        Log::LogException(e);
        return {};
    }
}

bool OverlayList::FromJson(const std::string& text) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    Json::Value root;
    if (!ParseJson(builder, text, root))
        return false;
    if (!root.isArray() && !root.isNull())
        return false;
    // Filled apart from the live list, so that an error in a later layer leaves the current ones
    // as they were. A null root has no elements and so clears the list.
    std::deque<OverlayLayer> read;
    try {
        for (const Json::Value& element : root)
            read.push_back(ReadLayer(element));
    } catch (const std::runtime_error& e) {
        Log::LogException(e);
        return false;
    }
    layers = std::move(read);
    return true;
}

// Each layer is stretched by the ratio of the wave speeds: 50 mm of permittivity 9 in a material
// of permittivity 4 counts as 50 * sqrt(9 / 4) = 75 mm. The argument must be above zero, as it is
// the divisor.
double OverlayList::DepthShift(double permittivity) const {
    double shift = 0.0;
    for (const OverlayLayer& layer : layers)
        if (layer.enabled)
            shift += layer.thickness * std::sqrt(layer.permittivity / permittivity);
    return shift;
}
