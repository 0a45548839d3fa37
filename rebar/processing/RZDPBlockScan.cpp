/*
 * Puts one picture together from nine sub-scans: the adapter is pointed at each in turn, the
 * inherited image part runs on it, and its level image is averaged into a tile. RunImage takes the
 * picture from the cache, else from a stored preview, else from such an assembly; a shown depth
 * cut bypasses the first two. AfterRun then stores the thumbnail and preview the document lacks.
 * assembling_ marks the time when the image part is reconnected from inside RunImage, so that the
 * half-built block is not cleared.
 */
#include "rebar/processing/RZDPBlockScan.h"

#include "rebar/core/RZKernel.h"
#include "rebar/records/PictureRecords.h"

#include <algorithm>

namespace MIREL {

template <typename ImagePart, typename BlockAdapter>
BlockAdapter* RZDPBlockScanOf<ImagePart, BlockAdapter>::GetBlockAdapter() const {
    auto* kernel = dynamic_cast<RZKernel*>(this->GetKernel());
    return kernel ? dynamic_cast<BlockAdapter*>(kernel->GetAdapter()) : nullptr;
}

template <typename ImagePart, typename BlockAdapter>
void RZDPBlockScanOf<ImagePart, BlockAdapter>::ClearBlock() {
    // Clearing cacheValid_ along with the pixels makes the next RunImage load or assemble the
    // block again.
    blockImage_.fill(0);
    cachedImage_.fill(0);
    present_.fill(false);
    cacheValid_ = false;
}

template <typename ImagePart, typename BlockAdapter> void RZDPBlockScanOf<ImagePart, BlockAdapter>::Reset() {
    this->ResetImagePart();
    single_ = false;
    selected_ = 0;
    this->thumbnailPresent_ = false;
    this->previewPresent_ = false;
    if (!assembling_) {
        ClearBlock();
    }
    assembling_ = false;
}

template <typename ImagePart, typename BlockAdapter>
void RZDPBlockScanOf<ImagePart, BlockAdapter>::Connect() {
    if (!assembling_) {
        ClearBlock();
    }
    SelectSubScan(false);
}

template <typename ImagePart, typename BlockAdapter>
void RZDPBlockScanOf<ImagePart, BlockAdapter>::SelectSubScan(bool quiet) {
    BlockAdapter* adapter = GetBlockAdapter();
    if (!adapter) {
        return;
    }
    // Connecting the image part resets it; the cut belongs to the block.
    const float depth = this->depthCut_;
    const bool shown = this->depthCutShown_;
    adapter->SelectSubScan(selected_);
    adapter->SetSubScanMode(single_ || quiet);
    present_[selected_] = adapter->HasSubScan(selected_);
    if (present_[selected_]) {
        Base::Connect();
    } else {
        // An absent sub-scan resets the image part, which would otherwise go on holding the one
        // selected before.
        this->ResetImagePart();
    }
    if (!single_ && !quiet) {
        this->thumbnailPresent_ = adapter->HasThumbnail();
        this->previewPresent_ = adapter->HasPreview();
    }
    this->depthCut_ = depth;
    this->depthCutShown_ = shown;
}

template <typename ImagePart, typename BlockAdapter>
bool RZDPBlockScanOf<ImagePart, BlockAdapter>::RunSubScan() {
    ++subScanRuns_;
    return ImagePart::RunImage();
}

template <typename ImagePart, typename BlockAdapter>
void RZDPBlockScanOf<ImagePart, BlockAdapter>::ShrinkIntoTile(std::uint8_t index) {
    // Index 5 gives top 66 and left 132, so its tile covers rows 66 to 131 and columns 132 to 197.
    const int top = index / 3 * kTile;
    const int left = index % 3 * kTile;
    for (int ty = 0; ty < kTile; ++ty) {
        for (int tx = 0; tx < kTile; ++tx) {
            int sum = 0;
            for (int y = 3 * ty; y < 3 * ty + 3; ++y) {
                for (int x = 3 * tx; x < 3 * tx + 3; ++x) {
                    sum += this->levelImage_[y * Base::kSize + x];
                }
            }
            // The integer division rounds the mean down: a sum of 44 over the nine pixels gives 4.
            blockImage_[(top + ty) * Base::kSize + left + tx] = static_cast<std::uint8_t>(sum / 9);
        }
    }
}

template <typename ImagePart, typename BlockAdapter>
bool RZDPBlockScanOf<ImagePart, BlockAdapter>::RunImage() {
    this->stopped_ = false;
    if (!cacheValid_ || this->depthCutShown_ || single_) {
        // The dots are laid down first because absent or skipped sub-scans write nothing and leave
        // them visible.
        Base::FillDotPattern(blockImage_.data(), 0, Base::kSize, 0, Base::kSize);
    } else {
        blockImage_ = cachedImage_;
    }
    if (single_ && selected_ < kSubScans) {
        SelectSubScan(false);
        this->ReadStop();
        bool result = true;
        if (present_[selected_] && !this->stopped_) {
            result = RunSubScan();
            blockImage_ = this->levelImage_;
        }
        return result && !this->stopped_;
    }
    bool result = true;
    if (!cacheValid_ || this->depthCutShown_) {
        assembling_ = true;
        // The loop uses selected_ as its cursor, so the user's selection is kept aside and put
        // back afterwards.
        const std::uint8_t remembered = selected_;
        if (this->depthCutShown_ || !LoadStoredPreview()) {
            for (std::uint8_t i = 0; i < kSubScans && !this->ReadStop(); ++i) {
                selected_ = i;
                SelectSubScan(true);
                if (present_[i]) {
                    // RunSubScan stands on the left of the && so that it still runs after an
                    // earlier sub-scan has failed.
                    result = RunSubScan() && result;
                    ShrinkIntoTile(i);
                }
            }
        }
        // A picture with a depth cut or one broken off by a stop must not enter the cache, since
        // later runs would show it as the plain whole block.
        if (!this->depthCutShown_ && !this->stopped_) {
            cachedImage_ = blockImage_;
            cacheValid_ = true;
        }
        assembling_ = false;
        selected_ = remembered;
        // This points just the adapter back; the image part is not reconnected here.
        if (BlockAdapter* adapter = GetBlockAdapter()) {
            adapter->SelectSubScan(remembered);
            adapter->SetSubScanMode(single_);
        }
    }
    return result && !this->stopped_;
}

template <typename ImagePart, typename BlockAdapter>
bool RZDPBlockScanOf<ImagePart, BlockAdapter>::LoadStoredPreview() {
    RZXAImageScanGeneric* adapter = this->GetImageAdapter();
    const std::uint8_t* preview = adapter ? adapter->GetPreviewData() : nullptr;
    if (!preview) {
        return false;
    }
    for (std::size_t i = 0; i < VKF::ERDPreview_IS::kSize; ++i) {
        // Each byte holds two pixels of four bits, the left one in the high half: 0xA3 gives 10
        // and 3. The block image must have room for twice kSize pixels.
        blockImage_[2 * i] = static_cast<std::uint8_t>(preview[i] >> 4);
        blockImage_[2 * i + 1] = static_cast<std::uint8_t>(preview[i] & 0x0F);
    }
    return true;
}

template <typename ImagePart, typename BlockAdapter>
bool RZDPBlockScanOf<ImagePart, BlockAdapter>::WritePreview() {
    RZXAImageScanGeneric* adapter = this->GetImageAdapter();
    if (!adapter || !adapter->CreatePreview()) {
        return false;
    }
    auto* record = dynamic_cast<VKF::ERDPreview_IS*>(
        RZXAGeneric::FindSlotRecord(adapter->GetRootDirectory(), RZXAGeneric::kPreviewSlot));
    if (!record) {
        return false;
    }
    std::uint8_t* data = record->GetBlock();
    for (std::size_t i = 0; i < VKF::ERDPreview_IS::kSize; ++i) {
        // The reverse of LoadStoredPreview: 10 and 3 give 163, which is 0xA3. It holds for levels
        // 0 to 15; a right pixel of 16 would spill into its neighbour's half.
        data[i] = static_cast<std::uint8_t>(blockImage_[2 * i] * 16 + blockImage_[2 * i + 1]);
    }
    adapter->NotifyChanged();
    return true;
}

template <typename ImagePart, typename BlockAdapter>
void RZDPBlockScanOf<ImagePart, BlockAdapter>::AfterRun() {
    // blockImage_ is fit for storing only as the complete block without a cut; in single mode it
    // may hold one sub-scan at full size.
    if (single_ || this->depthCutShown_ || this->stopped_) {
        return;
    }
    if (!this->thumbnailPresent_) {
        // The flag takes the result of the write, so a failed one is tried again after the next
        // run.
        this->thumbnailPresent_ = this->WriteThumbnail(blockImage_.data());
    }
    if (!this->previewPresent_) {
        this->previewPresent_ = WritePreview();
    }
}

template <typename ImagePart, typename BlockAdapter>
float RZDPBlockScanOf<ImagePart, BlockAdapter>::GetCrossSection(std::int32_t position, bool vertical) {
    if (single_ && selected_ < kSubScans) {
        return ImagePart::GetCrossSection(position, vertical);
    }
    // A section runs through one full-size sub-scan; for the whole block the buffer is zeroed so
    // that no earlier section stays in it.
    this->crossSection_.fill(0);
    return 0.0f;
}

template <typename ImagePart, typename BlockAdapter>
void RZDPBlockScanOf<ImagePart, BlockAdapter>::FillSignedCrossSection(std::int32_t position, bool vertical) {
    if (single_ && selected_ < kSubScans) {
        ImagePart::FillSignedCrossSection(position, vertical);
        return;
    }
    this->crossSection_.fill(0);
}

// The member templates are defined in this file and the header declares these two instantiations
// extern, so a further pairing of image part and adapter needs its own line here.
template class RZDPBlockScanOf<RZDPImageScan, RZXABlockScan>;
template class RZDPBlockScanOf<RZDPImageScanClassic, RZXABlockScanTest>;

} // namespace MIREL
