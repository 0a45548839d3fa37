/*
 * Parses the memory image completely before building anything, then lets its kind pick the
 * skeleton and the matching fill function. Both work on the root directory between BeginRead and
 * EndRead.
 */
#include "rebar/readers/RZReaderBar.h"

#include "rebar/readers/MirelBase.h"
#include "rebar/readers/MirelFill.h"
#include "rebar/skeletons/RZDirBuilders.h"

namespace MIREL {

bool RZReaderBar::BuildImageScanDirectory() {
    if (!Root() || !GetLibrary()) {
        return true;
    }
    return RZDirBuilderClassicImagescan(Root(), GetLibrary()).Build();
}

bool RZReaderBar::BuildQuickScanDirectory() {
    if (!Root() || !GetLibrary()) {
        return true;
    }
    return RZDirBuilderClassicQuickScan(Root(), GetLibrary()).Build();
}

bool RZReaderBar::Read(const std::string& path, RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
                       bool) {
    if (!BeginRead(dataHolder, library)) {
        return false;
    }
    MirelBase image;
    image.Read(path);
    bool ok = image.IsOK();
    if (ok && image.IsImageScan()) {
        // The skeleton has to be built first, since the fill writes into the raw record that it
        // holds.
        ok = BuildImageScanDirectory() && FillClassicImageScan(Root(), image);
    } else if (ok && image.IsQuickScan()) {
        ok = BuildQuickScanDirectory() && FillClassicQuickScan(Root(), image);
    } else {
        ok = false;
    }
    EndRead();
    return ok;
}

} // namespace MIREL
