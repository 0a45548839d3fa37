/*
 * Checks the coloured depth slice that TopView builds from two scan directions, and the picture
 * blended over it. Synthetic volumes run through the two scans, Build turns their summed outputs
 * into one slice, and the tests compare its pixels with the lookup table's own colours, a NumPy
 * reference or a freshly built view. Scans have to be fed before Build, and a later change of
 * table shows once the producer is updated. The overlay tests start from a slice of a single
 * colour, so that a changed pixel can only come from the picture on top.
 */
#include "base/vis/TopView.h"
#include "ReferenceScript.h"
#include "VisTestSupport.h"
#include "base/vis/LookupTable.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/PreProcessScanOut.h"

#include "base/em/EMOverlayImage.h"
#include "base/scan/UserSettings.h"
#include "base/scan/em/EMScan7Trk.h"

#include <vtkAlgorithm.h>
#include <vtkAlgorithmOutput.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>

namespace {

// The three sizes differ, so that swapped axes show up as a wrong extent.
constexpr int Samples = 64;
constexpr int Traces = 20;
constexpr int Bscans = 10;

// A radar-like volume with a direct wave and a reflector whose depth and
// course depend on `seed`, so that the two directions differ.
vtkSmartPointer<vtkImageData> Radar(int seed) {
    // The direct wave fills samples 10 to 13 and the reflector wanders between 30 and 36. At trace
    // 3, B-scan 4 it lies at 30 + 7 % 7 = 30 for seed 1, but at 30 + 10 % 7 = 33 for seed 2.
    return MakeFloatVolume(Samples, Traces, Bscans, [seed](int s, int t, int b) {
        const float direct = s >= 10 && s < 14 ? -9000.0f : 0.0f;
        const float reflector = s == 30 + (seed * t + b) % 7 ? 3000.0f : 0.0f;
        return 100.0f * std::sin(0.7f * s + seed) + direct + reflector;
    });
}

// The value of the direction's summed output at (depth, y, z).
unsigned short Summed(PreProcessScan& scan, int depth, int y, int z) {
    vtkImageData* image = scan.GetSummedOutput().GetImageOutput();
    return static_cast<unsigned short>(image->GetScalarComponentAsDouble(depth, y, z, 0));
}

// The colour VTK's own table gives a display value.
std::array<double, 4> Colour(const LookupTable& table, unsigned short value) {
    // MapValue returns a pointer to the colour's bytes. They are copied as doubles, which hold
    // bytes exactly, so the result can be compared with Pixel by plain equality.
    const unsigned char* rgba = table.table->MapValue(value);
    return {double(rgba[0]), double(rgba[1]), double(rgba[2]), double(rgba[3])};
}

std::array<double, 4> Pixel(vtkImageData* image, int x, int y, int z) {
    std::array<double, 4> rgba;
    for (int c = 0; c < 4; ++c)
        rgba[c] = image->GetScalarComponentAsDouble(x, y, z, c);
    return rgba;
}

std::array<int, 6> Extent(vtkImageData* image) {
    std::array<int, 6> e;
    image->GetExtent(e.data());
    return e;
}

// One colour everywhere, so that the overlay's blending shows plainly.
class FlatLUT : public LookupTable {
public:
    FlatLUT() {
        // Equal values at both ends of a channel leave nothing to interpolate. The channels differ
        // from each other, so that an exchange of two of them would be noticed.
        const float red[] = {0.2f, 0.2f}, green[] = {0.4f, 0.4f}, blue[] = {0.6f, 0.6f};
        Build(red, green, blue, 2, 1.0f);
    }
};

// Reaches the overlay of the top view directly.
class InspectedTopView : public TopView {
public:
    // A hand-written New has to call InitializeObjectBase itself, as VTK's New macros do. The
    // caller owns the one reference returned and hands it to TakeReference.
    static InspectedTopView* New() {
        auto* view = new InspectedTopView;
        view->InitializeObjectBase();
        return view;
    }
    using TopView::overlay_;
    using TopView::ShowOverlay;

private:
    // Depth 0 is only a start; the overlay fixture sets its own depth before it builds.
    InspectedTopView() : TopView(0) {}
};

// GoogleTest makes a new fixture for each test, so both scans start without input, and a direction
// that a test does not feed stays out of the slice.
class TopViewTest : public VisTest {
protected:
    // Ends with an update, so that the summed output fits the new data and origin before Build or
    // Summed reads it.
    void Feed(PreProcessScan& scan, int seed, const std::array<double, 3>& origin) {
        scan.SetInput(Radar(seed), nullptr, nullptr);
        scan.SetOrigin(origin.data());
        scan.Update();
    }

    PreProcessScan x{false};
    PreProcessScan y{true};
    JetLUT jet;
};

TEST_F(TopViewTest, OnlyXGivesItsSliceAtTheClampedDepth) {
    // The last depth is read from the summed output rather than taken from Samples, so that the
    // clamping is held against the range the chain really delivers.
    Feed(x, 1, {0, 0, 0});
    int summed[6];
    x.GetSummedOutput().GetImageOutput()->GetExtent(summed);
    const struct {
        const char* behaviour;
        int depthIndex;
        int depth;
    } cases[] = {{"inside", 33, 33}, {"above the first sample", -4, 0}, {"below the last", 500, summed[1]}};
    for (const auto& c : cases) {
        vtkSmartPointer<TopView> view;
        view.TakeReference(TopView::New(c.depthIndex));
        view->Build(x, y, &jet);
        vtkImageData* out = view->GetOutput();
        // The slice is one sample thick but keeps its depth as index: depth 33 gives the extent 33
        // to 33, not 0 to 0. Pixels are therefore read at c.depth.
        ASSERT_EQ(Extent(out), (std::array<int, 6>{c.depth, c.depth, 0, Traces - 1, 0, Bscans - 1}))
            << c.behaviour;
        for (int b = 0; b < Bscans; ++b)
            for (int t = 0; t < Traces; ++t)
                ASSERT_EQ(Pixel(out, c.depth, t, b), Colour(jet, Summed(x, c.depth, t, b)))
                    << c.behaviour << " at " << t << "," << b;
    }
    EXPECT_TRUE(ErrorRecords().empty());
}

TEST_F(TopViewTest, BothDirectionsMatchNumPy) {
    // The origins differ on each axis, partly by fractions of a sample, so that the directions
    // have to be aligned before they are combined.
    const std::array<double, 3> originX = {2, 1, 0}, originY = {0.5, 4.7, 3.7};
    Feed(x, 1, originX);
    Feed(y, 2, originY);
    const int depth = 35;
    vtkSmartPointer<TopView> view;
    view.TakeReference(TopView::New(depth));
    view->Build(x, y, &jet);

    const ScratchFolder scratch;
    std::vector<unsigned short> xs, ys;
    for (int b = 0; b < Bscans; ++b)
        for (int t = 0; t < Traces; ++t)
            xs.push_back(Summed(x, depth, t, b));
    // Y's summed output has B-scans on its second axis and traces on its third, the reverse of X.
    // The trace loop is therefore the outer one, and value (b, t) lands at t * 10 + b in the file.
    for (int t = 0; t < Traces; ++t)
        for (int b = 0; b < Bscans; ++b)
            ys.push_back(Summed(y, depth, b, t));
    WriteValues(scratch.Path() / "x.u16", xs.data(), xs.size());
    WriteValues(scratch.Path() / "y.u16", ys.data(), ys.size());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the script reads it.
    std::ofstream(scratch.Path() / "meta.json")
        << "{\"traces\": " << Traces << ", \"bscans\": " << Bscans << ", \"spacing\": 1.0, \"originX\": ["
        << originX[0] << ", " << originX[1] << ", " << originX[2] << "], \"originY\": [" << originY[0] << ", "
        << originY[1] << ", " << originY[2] << "]}";
    ASSERT_TRUE(RunReference("top_view_reference.py", scratch.Path()));
    const std::vector<unsigned short> top = ReadValues<unsigned short>(scratch.Path() / "top.u16");
    ASSERT_EQ(top.size(), std::size_t(Traces * Traces));

    vtkImageData* out = view->GetOutput();
    ASSERT_EQ(Extent(out), (std::array<int, 6>{depth, depth, 0, Traces - 1, 0, Traces - 1}));
    int zeros = 0;
    for (int z = 0; z < Traces; ++z)
        for (int t = 0; t < Traces; ++t) {
            // The reference is a square of 20 by 20 values with the traces of X running fastest,
            // so t = 3, z = 2 is entry 43.
            const unsigned short expected = top[z * Traces + t];
            zeros += expected == 0;
            ASSERT_EQ(Pixel(out, depth, t, z), Colour(jet, expected)) << t << "," << z;
        }
    EXPECT_GT(zeros, 0);
    // Both ends of each slice are padded, so that some zeros remain after the maximum.
    double origin[3];
    out->GetOrigin(origin);
    // The combined slice starts at the smaller origin on each axis: 0.5 of 2 and 0.5, 1 of 1 and
    // 4.7, 0 of 0 and 3.7.
    EXPECT_EQ(origin[0], 0.5);
    EXPECT_EQ(origin[1], 1.0);
    EXPECT_EQ(origin[2], 0.0);
    EXPECT_TRUE(ErrorRecords().empty());
}

TEST_F(TopViewTest, IncludeFlagsChooseTheDirections) {
    // X alone lies (traces, B-scans), Y alone (B-scans, traces), both make a
    // square of traces.
    enum Drawn { none, onlyX, onlyY, both };
    // A flag counts only while both directions have data. A direction that is the only one with
    // data is drawn even if its flag is off, and with both flags off both are drawn.
    const struct {
        const char* behaviour;
        bool hasX, hasY, includeX, includeY;
        Drawn drawn;
    } cases[] = {
        {"both flags, both data", true, true, true, true, both},
        {"X flag alone", true, true, true, false, onlyX},
        {"Y flag alone", true, true, false, true, onlyY},
        {"no flag draws both", true, true, false, false, both},
        {"X without its flag still drawn when Y has no data", true, false, false, true, onlyX},
        {"Y without its flag still drawn when X has no data", false, true, true, false, onlyY},
        {"no data", false, false, true, true, none},
    };
    for (const auto& c : cases) {
        // Each case gets scans of its own, since a case without data needs a scan that never had
        // input.
        PreProcessScan cx(false), cy(true);
        if (c.hasX)
            Feed(cx, 1, {0, 0, 0});
        if (c.hasY)
            Feed(cy, 2, {0, 0, 0});
        vtkSmartPointer<TopView> view;
        view.TakeReference(TopView::New(20));
        EXPECT_TRUE(view->GetIncludeX());
        EXPECT_TRUE(view->GetIncludeY());
        view->SetIncludeX(c.includeX);
        view->SetIncludeY(c.includeY);
        view->Build(cx, cy, &jet);
        // Indexed by Drawn, so the rows must keep the order of the enumerators. The first row only
        // fills the place of none, which is checked by its point count instead.
        const std::array<int, 6> extents[] = {{0, -1, 0, -1, 0, -1},
                                              {20, 20, 0, Traces - 1, 0, Bscans - 1},
                                              {20, 20, 0, Bscans - 1, 0, Traces - 1},
                                              {20, 20, 0, Traces - 1, 0, Traces - 1}};
        vtkImageData* out = view->GetOutput();
        if (c.drawn == none)
            EXPECT_EQ(out->GetNumberOfPoints(), 0) << c.behaviour;
        else
            EXPECT_EQ(Extent(out), extents[c.drawn]) << c.behaviour;
    }
    EXPECT_TRUE(ErrorRecords().empty());
}

TEST_F(TopViewTest, LookupTableRecoloursOnlyAfterABuild) {
    Feed(x, 1, {0, 0, 0});
    GreyLUT grey;
    vtkSmartPointer<TopView> view;
    view.TakeReference(TopView::New(30));
    view->SetLookupTable(grey); // no colour mapping yet: nothing happens
    view->Build(x, y, &jet);
    // Still Jet: the grey table set before the build left no trace.
    EXPECT_EQ(Pixel(view->GetOutput(), 30, 3, 4), Colour(jet, Summed(x, 30, 3, 4)));
    view->SetLookupTable(grey);
    // Pixel reads the data object as it stands and does not run the pipeline, so the new colours
    // appear only after this update.
    view->GetOutputPort()->GetProducer()->Update();
    EXPECT_EQ(Pixel(view->GetOutput(), 30, 3, 4), Colour(grey, Summed(x, 30, 3, 4)));
}

TEST_F(TopViewTest, ARebuiltViewShowsWhatANewOneShows) {
    Feed(x, 1, {2, 1, 0});
    Feed(y, 2, {0.5, 4.7, 3.7});
    GreyLUT grey;
    vtkSmartPointer<TopView> kept;
    kept.TakeReference(TopView::New(35));
    // The lambda and the steps capture this pointer by reference, so the step that changes it
    // reaches both the kept and the new view.
    const LookupTable* table = &jet;
    // Builds the kept view again and a new one from the same depth, flags, scans and table, then
    // compares the two. A failed ASSERT leaves only this lambda, so the later steps still run.
    const auto expectAsNew = [&](const char* after) {
        kept->Build(x, y, table);
        vtkSmartPointer<TopView> fresh;
        fresh.TakeReference(TopView::New(kept->GetDepthIndex()));
        fresh->SetIncludeX(kept->GetIncludeX());
        fresh->SetIncludeY(kept->GetIncludeY());
        fresh->Build(x, y, table);
        vtkImageData* a = kept->GetOutput();
        vtkImageData* b = fresh->GetOutput();
        ASSERT_EQ(Extent(a), Extent(b)) << after;
        // Two empty slices would pass the byte comparison without proving anything.
        ASSERT_GT(a->GetNumberOfPoints(), 0) << after;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a->GetOrigin()[i], b->GetOrigin()[i]) << after;
            EXPECT_EQ(a->GetSpacing()[i], b->GetSpacing()[i]) << after;
        }
        const auto* pa = static_cast<const unsigned char*>(a->GetScalarPointer());
        const auto* pb = static_cast<const unsigned char*>(b->GetScalarPointer());
        // Four bytes for each point: red, green, blue and alpha.
        const std::size_t bytes = static_cast<std::size_t>(a->GetNumberOfPoints()) * 4;
        EXPECT_TRUE(std::equal(pa, pa + bytes, pb)) << after;
    };
    const double finer[3] = {0.8, 0.5, 1.0};
    // The steps build on each other and their order matters: each changes the state the one before
    // left behind, and the kept view is rebuilt after each.
    const struct {
        const char* change;
        std::function<void()> apply;
    } steps[] = {
        {"the first build", [] {}},
        {"new data",
         [&] {
             Feed(x, 3, {2, 1, 0});
         }},
        {"another depth", [&] { kept->SetDepthIndex(12); }},
        {"a moved direction", [&] { y.SetOrigin(0.5, 2.2, 3.7); }},
        {"other spacings",
         [&] {
             x.SetSpacing(finer);
             y.SetSpacing(finer);
         }},
        {"X alone", [&] { kept->SetIncludeY(false); }},
        {"Y alone",
         [&] {
             // The step before switched Y off, so both flags have to change here. The next step
             // then needs to switch on X alone.
             kept->SetIncludeX(false);
             kept->SetIncludeY(true);
         }},
        {"both again", [&] { kept->SetIncludeX(true); }},
        {"another table", [&] { table = &grey; }},
    };
    for (const auto& step : steps) {
        step.apply();
        expectAsNew(step.change);
    }
    EXPECT_TRUE(ErrorRecords().empty());
}

class TopViewOverlayTest : public TopViewTest {
protected:
    void SetUp() override {
        TopViewTest::SetUp();
        Feed(x, 1, {0, 0, 0});
        view.TakeReference(InspectedTopView::New());
        view->SetDepthIndex(Depth);
        view->Build(x, y, &flat);
        // The flat table gives each display value the same colour, so the colour of 0 stands for
        // the whole slice, whatever the data.
        under = Colour(flat, 0);
    }

    // out = in0 (1 - w) + overlay w with w = opacity * alpha / 255, alpha
    // staying that of the top view.
    void ExpectBlend(int t, int b, const Sensing::EMOverlayImage::Pixel& overlay, double opacity,
                     const std::string& where) {
        const std::array<double, 4> out = Pixel(view->GetOutput(), Depth, t, b);
        // With opacity 0.5 and alpha 226, w is 0.44, so the result is 44 % picture and 56 % slice.
        // The tolerance of 1 leaves room for rounding to bytes.
        const double w = opacity * overlay[3] / 255.0;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(out[c], under[c] * (1 - w) + overlay[c] * w, 1.0) << where << " channel " << c;
        EXPECT_EQ(out[3], under[3]) << where;
    }
    void ExpectUnder(int t, int b, const std::string& where) {
        EXPECT_EQ(Pixel(view->GetOutput(), Depth, t, b), under) << where;
    }

    static Sensing::EMOverlayImage Picture(int width, int height) {
        Sensing::EMOverlayImage picture;
        picture.Resize(width, height);
        // Red tells the column and green the row, so a shifted or transposed picture gives wrong
        // colours. The bytes do not wrap up to 22 columns and 4 rows; at 20 by 3 the lowest alpha
        // is 255 - 171 - 40 = 44.
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                picture.pixels[row * width + column] = {std::uint8_t(12 * column), std::uint8_t(80 * row),
                                                        240, std::uint8_t(255 - 9 * column - 20 * row)};
        return picture;
    }

    static constexpr int Depth = 25;
    // Declared before the view and so destroyed after it, which keeps the table alive as long as
    // the view.
    FlatLUT flat;
    vtkSmartPointer<InspectedTopView> view;
    std::array<double, 4> under{};
};

TEST_F(TopViewOverlayTest, PictureBlendsOverTheSliceWithColumnsAlongTraces) {
    const Sensing::EMOverlayImage picture = Picture(4, 3);
    view->ShowOverlay(picture, {}, nullptr, 0.5);
    // Column c lies on trace c and row r on B-scan r, so trace 3, B-scan 2 shows pixel 11. Outside
    // the 4 by 3 corner the slice must be untouched.
    for (int b = 0; b < Bscans; ++b)
        for (int t = 0; t < Traces; ++t) {
            const std::string where = std::to_string(t) + "," + std::to_string(b);
            if (t < 4 && b < 3)
                ExpectBlend(t, b, picture.pixels[b * 4 + t], 0.5, where);
            else
                ExpectUnder(t, b, where);
        }
}

TEST_F(TopViewOverlayTest, QuickScanStripIsShiftedByItsLead) {
    Sensing::EMScan7Trk quick;
    quick.SetKind(Sensing::EMScan7Trk::KindQuick);
    quick.SetStartPosition(1);
    Sensing::EMOverlayPlacement placement;
    placement.origin = {24, 0};
    const Sensing::EMOverlayImage picture = Picture(20, 3);
    view->ShowOverlay(picture, placement, &quick, 1.0);
    // Offset 24 less the lead of 10 moves column c to trace c - 14.
    for (int row = 0; row < 3; ++row) {
        // Of the 20 columns, 14 to 19 land on traces 0 to 5. Trace 6 would need column 20, which
        // the picture does not have, so the slice shows there.
        for (int t = 0; t < 6; ++t)
            ExpectBlend(t, row, picture.pixels[row * 20 + t + 14], 1.0, "trace " + std::to_string(t));
        ExpectUnder(6, row, "past the strip");
    }
}

TEST_F(TopViewOverlayTest, NoPictureHidesTheOverlayAndKeepsItsPixels) {
    view->ShowOverlay(Picture(4, 3), {}, nullptr, 0.5);
    User::Settings settings;
    // The switch is on and the opacity above 0, so that the overlay can only be hidden because
    // there is no scan.
    settings.em.visu.visible = true;
    settings.em.visu.opacity = 0.5f;
    view->SetEMOverlay(nullptr, settings);
    for (int b = 0; b < 3; ++b)
        for (int t = 0; t < 4; ++t)
            ExpectUnder(t, b, "hidden");
    ASSERT_EQ(view->overlay_->GetNumberOfPoints(), 12);
    // Row 2 has green 80 * 2 = 160, so the pixels of the first picture are still there while it is
    // hidden.
    EXPECT_EQ(view->overlay_->GetScalarComponentAsDouble(Depth, 1, 2, 1), 160.0);

    // A picture whose pixel count does not match its size is not copied.
    Sensing::EMOverlayImage broken = Picture(4, 3);
    // Leaves 11 pixels for a size of 4 by 3.
    broken.pixels.pop_back();
    view->ShowOverlay(broken, {}, nullptr, 0.5);
    ExpectUnder(0, 0, "broken picture");
    EXPECT_EQ(view->overlay_->GetScalarComponentAsDouble(Depth, 1, 2, 1), 160.0);
}

// An image scan whose passes cross a bar every 30 records.
std::shared_ptr<Sensing::EMScan7Trk> BarScan() {
    auto scan = std::make_shared<Sensing::EMScan7Trk>();
    scan->SetKind(Sensing::EMScan7Trk::KindImage4x4);
    Sensing::EMPassMap passes;
    for (int orientation = 1; orientation <= 2; ++orientation)
        for (int index = 0; index < 2; ++index) {
            // The entry is filled in place through the reference, and its orientation and index
            // repeat the key it is stored under.
            Sensing::EMPass& pass = passes[{orientation, index}];
            pass.orientation = orientation;
            pass.sweepIndex = index;
            pass.offset = 32;
            for (int i = 0; i < 200; ++i) {
                Sensing::EMSample sample;
                // A bell over a base of 300, with its peak of 3300 at records 15, 45 and so on up
                // to 195. Five records from a peak it has dropped to about 546.
                sample.values.fill(300.0f + 3000.0f * std::exp(-0.1f * float((i % 30 - 15) * (i % 30 - 15))));
                pass.samples.push_back(sample);
            }
        }
    scan->SetPasses(passes);
    return scan;
}

TEST_F(TopViewOverlayTest, OverlaySwitchDecidesTheOpacityOfARenderedScan) {
    User::Settings settings;
    settings.em.visu.opacity = 1.0f;
    const struct {
        const char* behaviour;
        bool visible;
        bool shown;
    } cases[] = {{"switched off", false, false}, {"switched on", true, true}};
    for (const auto& c : cases) {
        settings.em.visu.visible = c.visible;
        view->SetEMOverlay(BarScan(), settings);
        // The scan is rendered into the overlay even when the switch is off; only the blending
        // keeps it from showing.
        EXPECT_GT(view->overlay_->GetNumberOfPoints(), 0) << c.behaviour;
        int changed = 0;
        for (int b = 0; b < Bscans; ++b)
            for (int t = 0; t < Traces; ++t)
                changed += Pixel(view->GetOutput(), Depth, t, b) != under;
        // Switched off, not a single pixel may differ from the plain slice; switched on, one is
        // enough, as the exact colours are not checked here.
        EXPECT_EQ(changed > 0, c.shown) << c.behaviour << ": " << changed;
    }
}

} // namespace
