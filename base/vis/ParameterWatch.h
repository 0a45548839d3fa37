#pragma once

#include "src/Imaging/AlgoParamBase.h"

#include <vtkObject.h>

// Marks a VTK object modified on every notified write of a parameter record,
// so that the pipeline runs it again; watches from construction to
// destruction. The record must outlive the watch.
class ParameterWatch : public TPX::AlgoParamBase::Listener {
public:
    ParameterWatch(vtkObject* owner, TPX::AlgoParamBase& params) : owner_(owner), params_(params) {
        params_.listeners.insert(this);
    }
    ~ParameterWatch() override { params_.listeners.erase(this); }
    ParameterWatch(const ParameterWatch&) = delete;
    ParameterWatch& operator=(const ParameterWatch&) = delete;

    void OnParameterChanged() override { owner_->Modified(); }

private:
    vtkObject* owner_;
    TPX::AlgoParamBase& params_;
};
