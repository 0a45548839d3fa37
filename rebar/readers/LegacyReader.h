#pragma once

#include "rebar/factory/VKF_Library.h"
#include "rebar/vkf/ARZReader.h"
#include "rebar/vkf/VKF_Dir.h"

#include <cstdint>
#include <memory>
#include <string>

namespace MIREL {

// The part every reader of the older files shares: the data holder and the
// library of one read, and setting the tags of a directory the skeleton
// builders made.
class LegacyReader : public ARZReader {
public:
    using ARZReader::ARZReader;
    ~LegacyReader() override;

protected:
    // Takes the arguments that replace the reader's own, makes a library for
    // this read when there is none, and empties the document. False without
    // any data holder.
    bool BeginRead(RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library);
    // Drops a library made for the read.
    void EndRead();
    VKF::VKF_Dir* Root() const;

private:
    std::unique_ptr<VKF::VKF_Library> ownLibrary_;
};

// The directory's node of a tag class; null when it has none or one of
// another class.
template <typename Tag> Tag* FindTag(VKF::VKF_Dir* directory) {
    return directory ? dynamic_cast<Tag*>(directory->FindNode(Tag::kTagId)) : nullptr;
}

// Sets a tag's value when the directory has the tag.
template <typename Tag, typename Value> void SetTagValue(VKF::VKF_Dir* directory, Value value) {
    if (Tag* tag = FindTag<Tag>(directory)) {
        tag->SetValue(value);
    }
}

template <typename Tag> void SetTagText(VKF::VKF_Dir* directory, const std::string& text) {
    if (Tag* tag = FindTag<Tag>(directory)) {
        tag->SetText(text);
    }
}

// The first up to 8 characters of a NUL-padded serial field as tag 257.
void SetSerialText(VKF::VKF_Dir* directory, const char* chars);
// Tag 288 to one diameter code and tag 289 to both flags off.
void SetDiameterUnused(VKF::VKF_Dir* directory, std::uint8_t code);
void SetDateTime(VKF::VKF_Dir* directory, int year, int month, int day, int hour, int minute, int second);

} // namespace MIREL
