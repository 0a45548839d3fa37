/*
 * Checks that the info panel's labels follow the model's cursor, thickness and permittivity as
 * well as the unit system. Tests change the model or the unit selector and read the labels
 * straight afterwards, without telling the panel, so the panel must update itself. The scan is
 * loaded once for the suite and the model is shared, while each test gets a new frame and panel; a
 * test that changes the scan therefore puts it back.
 */
#include "pc/workspace/InfoPanel.h"

#include "base/model/Model.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"

#include <gtest/gtest.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <memory>
#include <vector>

namespace {

class InfoPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan); }
    void SetUp() override {
        // The frame is the parent and deletes the panel with itself, so the raw pointer needs no
        // delete.
        panel_ = new InfoPanel(frame_.Get(), InfoPanel::ID);
        KdGuiTest::Pump(50);
    }
    // The unit system outlives the test, and the next one expects to start in millimetres.
    void TearDown() override { UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Metric); }
    wxString Text(int id) const { return static_cast<wxStaticText*>(panel_->FindWindow(id))->GetLabel(); }

    KdGuiTest::TestFrame frame_;
    InfoPanel* panel_ = nullptr;
};

TEST_F(InfoPanelTest, IsTheCurrentPanelWhileItExists) {
    EXPECT_EQ(InfoPanel::GetCurrent(), panel_);
    // A child window is deleted at once by Destroy, so panel_ must not be used after this line.
    panel_->Destroy();
    EXPECT_EQ(InfoPanel::GetCurrent(), nullptr);
}

TEST_F(InfoPanelTest, ReadingsFollowTheCursorAndTheUnitSystem) {
    ModelBase* model = Model::GetInstance();
    model->SetCursorXY(123.4, 56.6);
    model->SetCursorZ(45.2);
    struct Case {
        int units;
        const char* x;
        const char* y;
        const char* depth;
        const char* unit;
    };
    // 123.4 mm = 4.86 in, 56.6 mm = 2.23 in, 45.2 mm = 1.78 in.
    for (const Case& c : {Case{UnitsSelector::Metric, "123", "57", "45", "[mm]"},
                          Case{UnitsSelector::Imperial, "4.9", "2.2", "1.8", "[in]"}}) {
        // The cursor was set once before the loop, so the labels can change here only because the
        // panel reacts to the unit switch.
        UnitsSelector::GetInstance().SetUnitSystem(c.units);
        EXPECT_EQ(Text(InfoPanel::ID_X), c.x);
        EXPECT_EQ(Text(InfoPanel::ID_Y), c.y);
        EXPECT_EQ(Text(InfoPanel::ID_DEPTH), c.depth);
        for (int unit : {InfoPanel::ID_X_UNIT, InfoPanel::ID_Y_UNIT, InfoPanel::ID_DEPTH_UNIT,
                         InfoPanel::ID_THICKNESS_UNIT})
            EXPECT_EQ(Text(unit), c.unit) << unit;
    }
}

TEST_F(InfoPanelTest, AQuickScansPositionIsALongLength) {
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().quickScan);
    ModelBase* model = Model::GetInstance();
    ASSERT_TRUE(model->IsQuickScan());
    model->SetCursorXY(2345.6, 0.0);
    // The expected texts are built from the position the model really took, which need not be the
    // one requested. At 2345.6 mm they would be "2.346" in metres and "7.70" in feet.
    const double x = model->GetCursorX();
    ASSERT_GT(x, 0.0);
    struct Case {
        int units;
        wxString x;
        const char* xUnit;
        const char* shortUnit;
    };
    for (const Case& c :
         {Case{UnitsSelector::Metric, wxString::Format("%.3f", x / 1000.0), "[m]", "[mm]"},
          Case{UnitsSelector::Imperial, wxString::Format("%.2f", x / 304.8), "[ft]", "[in]"}}) {
        UnitsSelector::GetInstance().SetUnitSystem(c.units);
        EXPECT_EQ(Text(InfoPanel::ID_X), c.x);
        EXPECT_EQ(Text(InfoPanel::ID_X_UNIT), c.xUnit);
        for (int unit : {InfoPanel::ID_Y_UNIT, InfoPanel::ID_DEPTH_UNIT, InfoPanel::ID_THICKNESS_UNIT})
            EXPECT_EQ(Text(unit), c.shortUnit) << unit;
    }
    // Reloads the scan the other tests rely on. The loop left the units imperial, so the ordinary
    // scan's position now reads in inches, no longer in feet.
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    EXPECT_EQ(Text(InfoPanel::ID_X_UNIT), "[in]");
}

TEST_F(InfoPanelTest, MinusZeroShowsWithoutItsSign) {
    ModelBase* model = Model::GetInstance();
    // Minus zero compares equal to zero, so a different depth is set first to make the next call a
    // real change.
    model->SetCursorZ(45.0);
    model->SetCursorZ(-0.0);
    EXPECT_EQ(Text(InfoPanel::ID_DEPTH), "0");
    UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Imperial);
    EXPECT_EQ(Text(InfoPanel::ID_DEPTH), "0.0");
    model->SetCursorZ(45.0);
}

TEST_F(InfoPanelTest, ThicknessFollowsTheModel) {
    Model::GetInstance()->SetSumUpThickness(20.0);
    double shown = 0.0;
    // The conversion fails on text that is no number, such as the dash; the tolerance of 1.0 below
    // leaves room for rounding in the label.
    ASSERT_TRUE(Text(InfoPanel::ID_THICKNESS).ToCDouble(&shown));
    EXPECT_NEAR(shown, 20.0, 1.0);
    Model::GetInstance()->SetSumUpThickness(0.0);
}

TEST_F(InfoPanelTest, CursorAboveTheSurfaceShowsADash) {
    Model::GetInstance()->SetCursorZ(-10.0);
    EXPECT_EQ(Text(InfoPanel::ID_DEPTH), "-");
    Model::GetInstance()->SetCursorZ(45.0);
    EXPECT_EQ(Text(InfoPanel::ID_DEPTH), "45");
}

TEST_F(InfoPanelTest, PermittivityPreview) {
    ModelBase* model = Model::GetInstance();
    model->SetCursorZ(100.0);
    const double permittivity = model->GetPermittivity();
    const double offset = model->GetTotalDepthOffset();
    // The same permittivity reads the same depth: no preview.
    panel_->PreviewPermittivity(permittivity);
    EXPECT_EQ(panel_->GetPreviewText(), "");
    // Four times the permittivity halves the travelled depth.
    panel_->PreviewPermittivity(4.0 * permittivity);
    double preview = 0.0;
    ASSERT_TRUE(panel_->GetPreviewText().ToCDouble(&preview));
    // Depth scales with one over the square root of permittivity, and the offset is part of the
    // travelled path. With an offset of 10, 110 halves to 55, which leaves 45 below the surface.
    EXPECT_NEAR(preview, (offset + 100.0) / 2.0 - offset, 0.5);
    // A permittivity so large that the depth lies above the surface.
    panel_->PreviewPermittivity(10000.0 * permittivity);
    EXPECT_EQ(panel_->GetPreviewText(), "-");
    // Any change of the readings clears the preview.
    model->SetCursorZ(50.0);
    EXPECT_EQ(panel_->GetPreviewText(), "");
}

TEST_F(InfoPanelTest, PictogramsShowTheArchivePictures) {
    std::vector<wxBitmap> shown;
    // Children are listed in order of creation, which the indexes below depend on; a hidden
    // picture is still a child and is counted.
    for (wxWindow* child : panel_->GetChildren())
        if (auto* picture = dynamic_cast<wxStaticBitmap*>(child))
            shown.push_back(picture->GetBitmap());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(WorkspaceTest::ShowsPicture(shown[0], InfoPanel::DepthPictogram));
    EXPECT_TRUE(WorkspaceTest::ShowsPicture(shown[1], InfoPanel::ThicknessPictogram));
    EXPECT_TRUE(WorkspaceTest::ShowsPicture(shown[2], InfoPanel::EMPictogram));
}

TEST_F(InfoPanelTest, EMPictogramStartsHidden) {
    EXPECT_FALSE(panel_->IsEMPictogramShown());
    panel_->ShowEMPictogram(true);
    EXPECT_TRUE(panel_->IsEMPictogramShown());
}

} // namespace
