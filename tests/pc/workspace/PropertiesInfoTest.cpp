/*
 * Checks the page that shows a scan's details as HTML: that it rebuilds its text, fits its width
 * and answers Ctrl+A. The fixture shows the page in a frame, and each test then opens the shared
 * sample scan.
 */
#include "pc/workspace/PropertiesInfo.h"

#include "base/model/Model.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"

#include <gtest/gtest.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

namespace {

using KdGuiTest::Pump;

class PropertiesInfoTest : public ::testing::Test {
protected:
    PropertiesInfoTest() {
        auto* area = new wxPanel(frame_.Get());
        area->SetSizer(new wxBoxSizer(wxHORIZONTAL));
        frame_->SetSize(wxSize(600, 700));
        page_ = new PropertiesInfo(area);
        page_->Show();
        area->SetSize(frame_->GetClientSize());
        area->Layout();
        Pump(200);
    }
    KdGuiTest::TestFrame frame_;
    PropertiesInfo* page_;
};

TEST_F(PropertiesInfoTest, RebuildsOnEveryChange) {
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    EXPECT_TRUE(page_->GetHtmlWindow()->ToText().Contains("zscan version"));
    page_->Clear();
    EXPECT_TRUE(page_->GetHtmlWindow()->ToText().Strip(wxString::both).empty());
    // A mere cursor move brings the whole text back, so the rebuild does not depend on the kind of
    // change.
    page_->OnModelChanged(ModelBase::CursorPosition);
    EXPECT_TRUE(page_->GetHtmlWindow()->ToText().Contains("zscan version"));
}

// The text is laid out in the width the page shows, however narrow the side
// bar: the HTML window ends inside the page and needs no sideways scrolling.
TEST_F(PropertiesInfoTest, TextFitsThePageWidth) {
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    wxHtmlWindow* html = page_->GetHtmlWindow();
    for (const int width : {260, 600}) {
        frame_->SetSize(wxSize(width, 700));
        // The parent is sized and laid out by hand, so the new width reaches the page before it is
        // measured.
        page_->GetParent()->SetSize(frame_->GetClientSize());
        page_->GetParent()->Layout();
        Pump(100);
        EXPECT_LE(html->GetRect().GetRight(), page_->GetClientSize().GetWidth()) << width;
        // The root cell holds the laid-out text; were it wider than the client area, a horizontal
        // scrollbar would be needed.
        EXPECT_LE(html->GetInternalRepresentation()->GetWidth(), html->GetClientSize().GetWidth()) << width;
    }
}

TEST_F(PropertiesInfoTest, CtrlASelectsAll) {
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    wxHtmlWindow* html = page_->GetHtmlWindow();
    // The click gives the window the keyboard focus, without which the keys would go elsewhere.
    KdGuiTest::ClickOn(*html);
    wxUIActionSimulator keys;
    keys.Char('a', wxMOD_CONTROL);
    Pump();
    EXPECT_EQ(html->SelectionToText(), html->ToText());
    // Two empty texts would also compare equal, so this shows that something was selected.
    EXPECT_FALSE(html->SelectionToText().empty());
}

} // namespace
