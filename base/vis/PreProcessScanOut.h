#pragma once

#include "base/vis/PreProcessScan.h"

class DisplayValuesFilter;
class vtkImageClip;
class vtkImageChangeInformation;

// A display output of the chain: the kept depth range of the chain's float
// result scaled to 0..65535 as unsigned 16-bit values, in the scene's frame
// (the Y direction exchanges traces and B-scans), with the owner's spacing
// and origin.
class PreProcessScan::Out : public Pipeline {
public:
    explicit Out(bool yDirection);
    ~Out() override;

    // Keeps samples lower .. lower + n of the input, as far as it reaches.
    void SetDepthLimit(int samples);
    vtkImageChangeInformation* GetInformationChanger() const { return changer_; }
    void AddStagesTo(PassedOnVolumes& volumes) const;
    // Also lets the display scaling read its configuration section.
    void ReadConfig() override;

protected:
    vtkImageClip* extractor_ = nullptr;
    DisplayValuesFilter* display_ = nullptr;
    vtkImageChangeInformation* changer_ = nullptr;
};

// The chain's result reduced over a depth window before display, from which
// the top view takes its slices.
class PreProcessScan::SummedOut : public PreProcessScan::Out {
public:
    explicit SummedOut(bool yDirection);
    ~SummedOut() override;

    vtkAlgorithm* GetSumUpStage() const { return sumUp_; }

private:
    vtkAlgorithm* sumUp_ = nullptr;
};
