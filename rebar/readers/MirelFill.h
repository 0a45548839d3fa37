#pragma once

#include <cstdint>

namespace VKF {
class VKF_Dir;
}

namespace MIREL {

class MirelBase;

// Fills the MT40 knowledge base that opens both classic scan records (3320
// bytes in host order) from a memory image.
void FillClassicKnowledgeBase(std::uint8_t* data, const MirelBase& image);

// Fill an MT40 skeleton (kind 1 or 2) from a valid memory image: the raw
// record, the scan's tags, the header texts in slot 0 and the date. False
// when the skeleton has no raw record of the kind; the texts and the date
// are written all the same.
bool FillClassicImageScan(VKF::VKF_Dir* directory, const MirelBase& image);
bool FillClassicQuickScan(VKF::VKF_Dir* directory, const MirelBase& image);

} // namespace MIREL
