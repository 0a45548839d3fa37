#include "pc/workspace/PropertiesConfig.h"
#include "pc/workspace/PropertiesParam.h"
#include "pc/workspace/PropertiesTools.h"
#include "pc/workspace/PropertiesVisualization.h"
#include "pc/workspace/VisuControls.h"
#include "pc/wx/FontLabel.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <functional>
#include <vector>

namespace {

using KdGuiTest::Pump;

// A window made the way the main window makes the analysis page: the second
// page of a notebook in a frame not shown yet, selected once the frame
// shows. Its controls are measured before they ever reach the screen, which
// is where bold headings kept the size of their text in the normal font.
class HiddenNotebookPage {
public:
    explicit HiddenNotebookPage(const std::function<wxWindow*(wxWindow&)>& build)
        : frame_(new wxFrame(nullptr, wxID_ANY, "test", wxPoint(0, 0), wxSize(600, 900))) {
        auto* notebook = new wxNotebook(frame_, wxID_ANY);
        notebook->AddPage(new wxPanel(notebook), "first", false);
        window_ = build(*notebook);
        notebook->AddPage(window_, "second", false);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(notebook, 1, wxEXPAND);
        frame_->SetSizer(sizer);
        frame_->Show();
        frame_->Layout();
        Pump(300);
        notebook->SetSelection(1);
        Pump(300);
    }
    ~HiddenNotebookPage() {
        frame_->Destroy();
        Pump(50);
    }
    HiddenNotebookPage(const HiddenNotebookPage&) = delete;
    HiddenNotebookPage& operator=(const HiddenNotebookPage&) = delete;
    wxWindow& Window() const { return *window_; }

private:
    wxFrame* frame_;
    wxWindow* window_ = nullptr;
};

// The bold texts among the window's descendants.
std::vector<const wxStaticText*> BoldTexts(const wxWindow& window) {
    std::vector<const wxStaticText*> found;
    for (const wxWindow* child : window.GetChildren()) {
        const auto* text = wxDynamicCast(child, wxStaticText);
        if (text && text->GetFont().GetWeight() >= wxFONTWEIGHT_BOLD)
            found.push_back(text);
        const auto below = BoldTexts(*child);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// The label is wide and high enough for its text in its own font, and shows
// it whole.
void ExpectWhole(const wxStaticText& label) {
    const wxString text = label.GetLabel();
    const wxSize extent = label.GetTextExtent(text);
    EXPECT_GE(label.GetSize().x, extent.x) << text;
    EXPECT_GE(label.GetSize().y, extent.y) << text;
    EXPECT_FALSE(label.IsEllipsized()) << text;
    EXPECT_EQ(label.GetLabelText(), text);
}

struct PageCase {
    const char* name;
    int button;
    int page;
    size_t headings;
};

// Each property page of the side bar opened with its button as a user opens
// it: every bold heading shows whole.
TEST(PageHeadings, EveryBoldHeadingOfTheSideBarPagesFitsItsText) {
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    {
        const HiddenNotebookPage tab([](wxWindow& parent) { return new VisuControls(&parent, wxID_ANY); });
        const PageCase cases[] = {
            {"param", VisuControls::ID_PARAMETERS, PropertiesParam::ID, 3},
            {"visualization", VisuControls::ID_VISUALIZATION, PropertiesVisualization::ID, 4},
            {"config", VisuControls::ID_CONFIG, PropertiesConfig::ID, 2},
            {"tools", VisuControls::ID_TOOLS, PropertiesTools::ID, 3},
        };
        for (const PageCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The side bar opens its first page itself.
            if (c.button != VisuControls::ID_PARAMETERS)
                KdGuiTest::ClickOn(*tab.Window().FindWindow(c.button));
            Pump(200);
            const wxWindow* page = tab.Window().FindWindow(c.page);
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(page->IsShownOnScreen());
            const auto headings = BoldTexts(*page);
            EXPECT_EQ(headings.size(), c.headings);
            for (const wxStaticText* heading : headings)
                ExpectWhole(*heading);
        }
    }
    WorkspaceTest::OpenScan({});
}

// Labels made on a parent not yet on the screen, in the bold font and in a
// much larger bold one, measured there as the pages measure theirs.
TEST(PageHeadings, FontLabelsMadeHiddenFitTheirText) {
    std::vector<wxStaticText*> labels;
    const HiddenNotebookPage tab([&](wxWindow& parent) {
        auto* panel = new wxPanel(&parent);
        wxFont large = panel->GetFont();
        large.SetPointSize(large.GetPointSize() * 3);
        labels = {CreateBoldLabel(panel, "Report"), CreateFontLabel(panel, "Visualization", large.Bold())};
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        for (wxStaticText* label : labels)
            sizer->Add(label, 0, wxALL, 5);
        panel->SetSizer(sizer);
        sizer->SetSizeHints(panel);
        return panel;
    });
    ASSERT_TRUE(tab.Window().IsShownOnScreen());
    for (const wxStaticText* label : labels)
        ExpectWhole(*label);
}

} // namespace
