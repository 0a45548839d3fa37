/*
 * Checks what the base class of the property pages does for them: entering and leaving the
 * parent's sizer as the page is shown or hidden, and passing on model and unit changes between
 * Init and destruction. A recording page writes each call into variables of the fixture, and
 * Broadcast triggers the calls.
 */
#include "pc/workspace/PropertiesFrame.h"

#include "base/model/Model.h"
#include "tests/pc/wx/GuiEnvironment.h"

#include <gtest/gtest.h>
#include <wx/sizer.h>

#include <vector>

namespace {

// A page that records what reaches it.
class RecordingPage : public PropertiesFrame {
public:
    // Keeps references to the fixture's variables, so what was recorded can still be read once the
    // page is gone.
    RecordingPage(wxWindow* parent, std::vector<int>& changes, int& unitChanges)
        : PropertiesFrame(parent, wxID_ANY), changes_(changes), unitChanges_(unitChanges) {}
    using PropertiesFrame::Init;
    void OnModelChanged(int changeType) override { changes_.push_back(changeType); }
    void OnUnitsChanged() override { ++unitChanges_; }

private:
    std::vector<int>& changes_;
    int& unitChanges_;
};

class PropertiesFrameTest : public ::testing::Test {
protected:
    PropertiesFrameTest() : area_(new wxPanel(frame_.Get())) {
        area_->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    }
    // A change the model broadcasts to every view, and a unit change there and back.
    static void Broadcast() {
        // One model change and two unit changes reach a listening page, and the units end as
        // Metric for the next test.
        Model::GetInstance()->NotifyViewsChanged(ModelBase::Comment);
        UnitsSelector& units = UnitsSelector::GetInstance();
        units.SetUnitSystem(UnitsSelector::Imperial);
        units.SetUnitSystem(UnitsSelector::Metric);
    }

    KdGuiTest::TestFrame frame_;
    wxPanel* area_;
    std::vector<int> changes_;
    int unitChanges_ = 0;
};

TEST_F(PropertiesFrameTest, ShowingOrHidingTwiceTouchesTheSizerOnce) {
    auto* page = new RecordingPage(area_, changes_, unitChanges_);
    page->Init();
    EXPECT_FALSE(page->IsShown());
    // After Init the page is still outside the sizer; showing it puts it in.
    EXPECT_EQ(area_->GetSizer()->GetItemCount(), 0u);

    EXPECT_TRUE(page->Show(true));
    EXPECT_FALSE(page->Show(true));
    EXPECT_EQ(area_->GetSizer()->GetItemCount(), 1u);
    EXPECT_TRUE(area_->GetSizer()->GetItem(page)->GetFlag() & wxEXPAND);

    EXPECT_TRUE(page->Show(false));
    EXPECT_FALSE(page->Show(false));
    EXPECT_EQ(area_->GetSizer()->GetItemCount(), 0u);
    // Hiding takes the page out of the sizer but must not destroy it, since it can be shown again.
    EXPECT_FALSE(page->IsBeingDeleted());
}

TEST_F(PropertiesFrameTest, HiddenPageHearsTheModelAndTheUnits) {
    auto* page = new RecordingPage(area_, changes_, unitChanges_);
    page->Init();
    Broadcast();
    EXPECT_EQ(changes_, std::vector<int>{ModelBase::Comment});
    EXPECT_EQ(unitChanges_, 2);
}

TEST_F(PropertiesFrameTest, PageWithoutInitHearsNothing) {
    // The parent panel owns the page and deletes it, so the pointer need not be kept.
    new RecordingPage(area_, changes_, unitChanges_);
    Broadcast();
    EXPECT_TRUE(changes_.empty());
    EXPECT_EQ(unitChanges_, 0);
}

TEST_F(PropertiesFrameTest, DestroyedPageHearsNothing) {
    // Destroy and a plain delete must both end the listening, or the broadcast would call into a
    // page that no longer exists.
    for (const bool throughHierarchy : {true, false}) {
        auto* page = new RecordingPage(area_, changes_, unitChanges_);
        page->Init();
        if (throughHierarchy)
            page->Destroy();
        else
            delete page;
        Broadcast();
        EXPECT_TRUE(changes_.empty()) << throughHierarchy;
        EXPECT_EQ(unitChanges_, 0) << throughHierarchy;
    }
}

} // namespace
