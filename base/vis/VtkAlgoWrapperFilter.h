#pragma once

#include "base/vis/ExecutorBase.h"
#include "base/vis/ParameterWatch.h"
#include "base/vis/ReusedOutputArrays.h"
#include "src/Imaging/AlgoParamBase.h"
#include "src/Imaging/CalcError.h"
#include "src/Imaging/ImageProps.h"
#include "src/Imaging/Logger.h"
#include "src/Imaging/vtkTPXSimpleImageToImageFilter.h"

#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>
#include <vtkStreamingDemandDrivenPipeline.h>

#include <new>
#include <stdexcept>
#include <string>

// The texts and the report of a failed algorithm run, shared by every
// instance of the wrapper.
namespace AlgoWrapper {
std::string CalcErrorText(const std::string& name, const TPX::Exception::CalcError& error);
std::string BadAllocText(const std::string& name, const std::bad_alloc& error);
std::string UnknownExceptionText();
std::string UnknownScalarTypeText();
std::string ScalarTypeMismatchText(int inputType, int outputType);
// Shown as a VTK generic warning while VTK's warnings are on.
void WarnScalarType(const std::string& text);
// Fires an error event with code when the filter has an error observer, else
// shows the text through VTK's error output.
void ReportKernelError(vtkObject* owner, int code, const std::string& text);
} // namespace AlgoWrapper

// Runs one processing-library algorithm A as a VTK image filter: the output is
// sized as A asks, every changed parameter of A marks the filter modified and
// a failed run leaves an all-zero output and a "Kernel exception: " report.
template <typename A>
class VtkAlgoWrapperFilter : public vtkTPXSimpleImageToImageFilter, public ReusedOutputArrays::Keeper {
public:
    using Superclass = vtkTPXSimpleImageToImageFilter;

    static VtkAlgoWrapperFilter* New() { VTK_STANDARD_NEW_BODY(VtkAlgoWrapperFilter); }
    VtkAlgoWrapperFilter* NewInstance() const {
        return static_cast<VtkAlgoWrapperFilter*>(NewInstanceInternal());
    }
    static VtkAlgoWrapperFilter* SafeDownCast(vtkObjectBase* object) {
        return dynamic_cast<VtkAlgoWrapperFilter*>(object);
    }

    A& GetAlgo() { return algo_; }
    typename A::Params& GetParams() { return algo_.GetParams(); }

    ReusedOutputArrays& GetReusedOutputArrays() override { return outputs_; }

    void ReadConfig() override {
        try {
            algo_.ParseParamsFromJsonConfig();
        } catch (const std::runtime_error&) {
            // The configuration reader has logged what it refused.
        }
    }

    int ExecuteAlgo(vtkImageData* input, vtkImageData* output) override {
        const auto* in = static_cast<const float*>(input->GetScalarPointer());
        auto* out = static_cast<float*>(output->GetScalarPointer());
        AlgoPrmSetupGlobalParams(&algo_.GetParams());
        int dims[3];
        input->GetDimensions(dims);
        TPX::ImageProps inProps(dims[0], dims[1], dims[2]);
        AlgoSetupImgPropsBscanInfo(&inProps);
        output->GetDimensions(dims);
        const TPX::ImageProps outProps(dims[0], dims[1], dims[2]);
        algo_.Execute(in, inProps, out, outProps);
        return 1;
    }

protected:
    VtkAlgoWrapperFilter() : listener_(this, algo_.GetParams()), errorHandler_(this) {}

    const char* GetClassNameInternal() const override {
        className_ = algo_.GetLogPrefix();
        return className_.c_str();
    }
    vtkObjectBase* NewInstanceInternal() const override { return New(); }

    int RequestInformation(vtkInformation* request, vtkInformationVector** inputVector,
                           vtkInformationVector* outputVector) override {
        Superclass::RequestInformation(request, inputVector, outputVector);
        vtkInformation* inInfo = inputVector[0]->GetInformationObject(0);
        vtkInformation* outInfo = outputVector->GetInformationObject(0);
        int whole[6];
        int update[6];
        inInfo->Get(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT(), whole);
        inInfo->Get(vtkStreamingDemandDrivenPipeline::UPDATE_EXTENT(), update);
        const TPX::ImageProps props(whole[1] - whole[0] + 1, whole[3] - whole[2] + 1,
                                    whole[5] - whole[4] + 1);
        const TPX::ImageProps adjusted = algo_.GetAdjustedImageDimensions(props);
        whole[1] = whole[0] + adjusted.numSamples - 1;
        update[1] = whole[1];
        outInfo->Set(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT(), whole, 6);
        outInfo->Set(vtkStreamingDemandDrivenPipeline::UPDATE_EXTENT(), update, 6);
        return 1;
    }

    int RequestUpdateExtent(vtkInformation*, vtkInformationVector** inputVector,
                            vtkInformationVector*) override {
        vtkInformation* inInfo = inputVector[0]->GetInformationObject(0);
        inInfo->Set(vtkStreamingDemandDrivenPipeline::UPDATE_EXTENT(),
                    inInfo->Get(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT()), 6);
        return 1;
    }

    int RequestData(vtkInformation*, vtkInformationVector** inputVector,
                    vtkInformationVector* outputVector) override {
        vtkImageData* output = vtkImageData::GetData(outputVector);
        vtkImageData* input = vtkImageData::GetData(inputVector[0]);
        const int* extent = input->GetExtent();
        if (extent[1] < extent[0] || extent[3] < extent[2] || extent[5] < extent[4])
            return 1;
        if (useGlobalErrorFlag && globalErrorFlag)
            return 0;
        vtkInformation* outInfo = outputVector->GetInformationObject(0);
        output->SetExtent(outInfo->Get(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT()));
        // The algorithms write every voxel.
        outputs_.AllocateScalars(output, outInfo);
        if (globalOptions.EnableLogging)
            TPX::Logger::GetInstance().LogText(("starting " + std::string(GetClassName()) + "...\n").c_str());
        if (output->GetScalarType() != VTK_FLOAT)
            return RefuseScalarType(AlgoWrapper::UnknownScalarTypeText());
        if (input->GetScalarType() != output->GetScalarType())
            return RefuseScalarType(
                AlgoWrapper::ScalarTypeMismatchText(input->GetScalarType(), output->GetScalarType()));
        try {
            return ExecuteAlgo(input, output);
        } catch (const TPX::Exception::CalcError& e) {
            errorHandler_.OnError(e.code, AlgoWrapper::CalcErrorText(GetClassName(), e));
        } catch (const std::bad_alloc& e) {
            errorHandler_.OnError(0, AlgoWrapper::BadAllocText(GetClassName(), e));
        } catch (...) {
            errorHandler_.OnError(0, AlgoWrapper::UnknownExceptionText());
        }
        ZeroImageData(output);
        return 0;
    }

private:
    class DefaultErrorHandler : public TPX::ExecutorBase::ErrorHandler {
    public:
        explicit DefaultErrorHandler(vtkObject* owner) : owner_(owner) {}
        void OnError(int code, const std::string& text) override {
            if (useGlobalErrorFlag)
                globalErrorFlag = true;
            AlgoWrapper::ReportKernelError(owner_, code, text);
        }

    private:
        vtkObject* owner_;
    };

    int RefuseScalarType(const std::string& text) {
        AlgoWrapper::WarnScalarType(text);
        errorHandler_.OnError(0, text);
        return 0;
    }

    VtkAlgoWrapperFilter(const VtkAlgoWrapperFilter&) = delete;
    void operator=(const VtkAlgoWrapperFilter&) = delete;

    A algo_;
    ReusedOutputArrays outputs_;
    ParameterWatch listener_;
    mutable std::string className_;
    DefaultErrorHandler errorHandler_;
};
