#pragma once

#include <json/value.h>

#include <deque>
#include <string>

namespace HDF {

// A colour and an ordered list of markers (DrillHole, AnnotationItem,
// DistanceItem). The colour text travels unchanged between raw files, scan
// files and memory. Items without a position may live in memory but are left
// out when written and dropped when read. Appending leaves existing items
// where they are, so an item handed out for editing survives an add.
template <typename Item> class MarkerList {
public:
    // {"Color": colour, "Values": [the items that have a position]}.
    Json::Value ToJson() const {
        Json::Value values(Json::arrayValue);
        for (const Item& item : items)
            if (item.HasPosition())
                values.append(item.ToJson());
        Json::Value json(Json::objectValue);
        json["Color"] = color;
        json["Values"] = std::move(values);
        return json;
    }

    // Replaces the items; the colour changes only when the JSON names one.
    // Null or an array is the old form without a colour.
    void FromJson(const Json::Value& json) {
        items.clear();
        if (json.isNull() || json.isArray()) {
            Append(json);
        } else if (json.isObject()) {
            if (json["Color"].isString())
                color = json["Color"].asString();
            if (json["Values"].isArray())
                Append(json["Values"]);
        }
    }

    bool operator==(const MarkerList&) const = default;

    std::string color;
    std::deque<Item> items;

private:
    void Append(const Json::Value& values) {
        for (const Json::Value& value : values) {
            Item item = Item::FromJson(value);
            if (item.HasPosition())
                items.push_back(std::move(item));
        }
    }
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::MarkerList;
