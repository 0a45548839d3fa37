#pragma once

#include "base/vis/ParameterWatch.h"
#include "base/vis/ReusedOutputArrays.h"
#include "src/Imaging/AlgoNormalizationCscan.h"

#include <vtkImageAlgorithm.h>

// The display values of a float volume in one pass: the requested extent of
// the input (the kept depth range; the input data may reach further) is
// mapped linearly from its own value range onto the scaling's Min .. Max and
// written as unsigned 16-bit values, optionally with y and z exchanged. The
// values are those of the C-scan normalization followed by a plain
// (unclamped) cast, without the float volume between them; the scaling
// reads the normalization's configuration section and logs under its name.
class DisplayValuesFilter : public vtkImageAlgorithm, public ReusedOutputArrays::Keeper {
public:
    static DisplayValuesFilter* New();
    vtkTypeMacro(DisplayValuesFilter, vtkImageAlgorithm);

    TPX::AlgoParamNormalizationCscan& GetParams() { return scaling_.GetParams(); }
    // The output's y is the input's z and its z the input's y.
    void SetExchangeYZ(bool exchange);
    // Reads Min and Max from the configuration; keeps them where it has none.
    void ReadConfig();
    ReusedOutputArrays& GetReusedOutputArrays() override { return outputs_; }

protected:
    DisplayValuesFilter();
    ~DisplayValuesFilter() override;

    int RequestInformation(vtkInformation* request, vtkInformationVector** inputVector,
                           vtkInformationVector* outputVector) override;
    int RequestUpdateExtent(vtkInformation* request, vtkInformationVector** inputVector,
                            vtkInformationVector* outputVector) override;
    int RequestData(vtkInformation* request, vtkInformationVector** inputVector,
                    vtkInformationVector* outputVector) override;

private:
    DisplayValuesFilter(const DisplayValuesFilter&) = delete;
    void operator=(const DisplayValuesFilter&) = delete;

    TPX::AlgoNormalizationCscan scaling_;
    ParameterWatch listener_;
    ReusedOutputArrays outputs_;
    bool exchangeYZ_ = false;
};
