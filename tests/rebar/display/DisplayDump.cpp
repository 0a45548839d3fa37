#include "rebar/display/RZDDWinImageScanGeneric.h"
#include "rebar/display/RZDDWinPreview.h"
#include "rebar/display/RZDDWinQuickScanGeneric.h"
#include "tests/rebar/display/DisplayFakes.h"

#include <cstdio>
#include <string>

// Writes the pictures of the display documents over fixed inputs as BMP
// files, for check_display.py to read back with ImageMagick:
//   image.bmp           levels (3 y + x) mod 16
//   preview.bmp         every packed byte 0xA3
//   quick-preview.bmp   column values 30, 0, 198, then 0
//   quick-5000.bmp      5000 samples, cover 25 at sample 2500, 150 at 4000
//   quick-reversed.bmp  reversed, analysed, a bar at 1500 of 1000 mm, cover 30
namespace {

using namespace DisplayTest;

bool Save(const MIREL::GreyBitmap* bitmap, const std::string& path) {
    if (!bitmap || !bitmap->SaveBmp(path)) {
        std::fprintf(stderr, "cannot draw or write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool Image(const std::string& folder) {
    DisplaySetup<MIREL::RZDDWinImageScanGeneric, FakeImageProcessing> setup;
    for (int y = 0; y < 198; ++y) {
        for (int x = 0; x < 198; ++x) {
            setup.processing->levels[y * 198 + x] = static_cast<std::uint8_t>((3 * y + x) % 16);
        }
    }
    return Save(setup.Drawn(), folder + "/image.bmp");
}

bool Preview(const std::string& folder) {
    DisplaySetup<MIREL::RZDDWinImageScanPreview, FakeImagePreview> setup;
    setup.processing->data.assign(33 * 17, 0xA3);
    return Save(setup.Drawn(), folder + "/preview.bmp");
}

bool QuickPreview(const std::string& folder) {
    DisplaySetup<MIREL::RZDDWinQuickScanPreview, FakeQuickPreview> setup;
    setup.processing->data.assign(33, 0);
    setup.processing->data[0] = 30;
    setup.processing->data[2] = 198;
    return Save(setup.Drawn(), folder + "/quick-preview.bmp");
}

bool Quick5000(const std::string& folder) {
    DisplaySetup<MIREL::RZDDWinQuickScanGeneric, FakeQuickProcessing> setup;
    setup.processing->SetSamples(5000);
    setup.processing->covers[2500] = 25;
    setup.processing->covers[4000] = 150;
    return Save(setup.Drawn(), folder + "/quick-5000.bmp");
}

bool QuickReversed(const std::string& folder) {
    DisplaySetup<MIREL::RZDDWinQuickScanGeneric, FakeQuickProcessing> setup;
    setup.processing->SetSamples(400);
    setup.processing->reversed = true;
    setup.AddAnalysedLine({{1500.0f, 30.0f}});
    return Save(setup.Drawn(), folder + "/quick-reversed.bmp");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: display_dump OUTDIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = Image(folder) && Preview(folder) && QuickPreview(folder) && Quick5000(folder) &&
                    QuickReversed(folder);
    return ok ? 0 : 1;
}
