#include "base/scan/RecordLayout.h"

#include <array>

namespace HDF {

namespace {
struct LayoutOffsets {
    std::array<ChannelOffset, 9> channels;
    std::size_t channelCount;
    std::size_t control;
};

// Channel blocks of 200 samples (400 bytes) come in pairs: within a pair the
// second block follows the first directly, and 16 header bytes separate one
// pair from the next. Five-channel records keep that spacing over the keys
// 8, 5, 4, 3, 0. The first offset differs with the record header's length.
const LayoutOffsets& Offsets(RecordLayout layout) {
    static const LayoutOffsets layouts[] = {
        {{{{8, 32}, {5, 432}, {4, 848}, {3, 1248}, {0, 1664}}}, 5, 2064},
        {{{{8, 36}, {5, 436}, {4, 852}, {3, 1252}, {0, 1668}}}, 5, 2068},
        {{{{8, 20}, {7, 420}, {6, 836}, {5, 1236}, {4, 1652}, {3, 2052}, {2, 2468}, {1, 2868}, {0, 3284}}},
         9,
         3684},
        {{{{8, 24}, {7, 424}, {6, 840}, {5, 1240}, {4, 1656}, {3, 2056}, {2, 2472}, {1, 2872}, {0, 3288}}},
         9,
         3688},
        {{{{8, 32}, {7, 432}, {6, 848}, {5, 1248}, {4, 1664}, {3, 2064}, {2, 2480}, {1, 2880}, {0, 3296}}},
         9,
         3696},
        {{{{8, 36}, {7, 436}, {6, 852}, {5, 1252}, {4, 1668}, {3, 2068}, {2, 2484}, {1, 2884}, {0, 3300}}},
         9,
         3700},
    };
    return layouts[static_cast<int>(layout)];
}
} // namespace

std::span<const ChannelOffset> GetChannelOffsets(RecordLayout layout) {
    const LayoutOffsets& offsets = Offsets(layout);
    return {offsets.channels.data(), offsets.channelCount};
}

std::size_t GetControlOffset(RecordLayout layout) { return Offsets(layout).control; }

} // namespace HDF
