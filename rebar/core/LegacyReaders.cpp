#include "rebar/core/LegacyReaders.h"

#include "rebar/core/RZVKFReaderWriter.h"
#include "rebar/readers/RZReaderBST.h"
#include "rebar/readers/RZReaderBar.h"
#include "rebar/readers/RZReaderRD.h"
#include "rebar/readers/RZReaderSRD.h"

namespace MIREL {

namespace {
template <typename Reader>
std::unique_ptr<ARZReader> CreateReader(RZVKFDataHolder* holder, VKF::IReadingCancelProtocol* cancel,
                                        VKF::AVKF_Library* library) {
    return std::make_unique<Reader>(holder, cancel, library);
}
} // namespace

void InstallLegacyReaders(RZVKFReaderWriter& readerWriter) {
    readerWriter.SetReader("BAR", CreateReader<RZReaderBar>);
    readerWriter.SetReader("BST", CreateReader<RZReaderBST>);
    readerWriter.SetReader("RD", CreateReader<RZReaderRD>);
    readerWriter.SetReader("XRD", CreateReader<RZReaderRD>);
    readerWriter.SetReader("SRD", CreateReader<RZReaderSRD>);
}

} // namespace MIREL
