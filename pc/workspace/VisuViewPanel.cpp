#include "pc/workspace/VisuViewPanel.h"

#include "base/model/Model.h"
#include "pc/wx/VtkWindowMixIn.h"

#include <wx/sizer.h>

namespace {
Model* TheModel() { return dynamic_cast<Model*>(Model::GetInstance()); }
} // namespace

VisuViewPanel::VisuViewPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER), observer_(*this) {
    ModelBase* model = Model::GetInstance();
    // The mix-in's own camera looks along the x axis, which is the 2D view.
    mixIn_ = std::make_unique<VtkWindowMixIn>(this, wxID_ANY, model->GetRenderer2D());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(mixIn_->GetWindow(), 1, wxEXPAND);
    SetSizer(sizer);
    model->AddView(&observer_);
}

VisuViewPanel::~VisuViewPanel() { Model::GetInstance()->RemoveView(&observer_); }

void VisuViewPanel::SetViewMode(ViewMode mode) {
    mode_ = mode;
    ModelBase* model = Model::GetInstance();
    if (Model* program = TheModel())
        program->SetRenderingEnabled(mode == ViewMode::view3D, mode == ViewMode::view2D);
    switch (mode) {
    case ViewMode::view2D:
        mixIn_->SetRenderer(model->GetRenderer2D());
        break;
    case ViewMode::view3D:
        mixIn_->SetRenderer(model->GetRenderer3D());
        break;
    case ViewMode::disabled:
        mixIn_->DetachRenderers();
        break;
    }
    mixIn_->Render();
}

void VisuViewPanel::ResetCamera() {
    if (mode_ != ViewMode::view2D)
        return;
    mixIn_->ResetCamera();
    mixIn_->Render();
}

void VisuViewPanel::ModelObserver::OnModelUpdated() { view_.mixIn_->Render(); }

void VisuViewPanel::ModelObserver::OnModelChanged(int changeType) {
    if (changeType == ModelBase::SceneData || changeType == ModelBase::SectionPositions ||
        changeType == ModelBase::All)
        view_.mixIn_->Render();
}
