#pragma once

#include "base/vis/PassedOnVolumes.h"
#include "base/vis/Pipeline.h"

#include <vtkAlgorithm.h>
#include <vtkSmartPointer.h>

#include <cstdint>
#include <memory>
#include <string>

class vtkImageContinuousDilate3D;
class vtkImageContinuousErode3D;
class vtkImageData;
class vtkIntArray;

// The radar processing chain of one scan direction: turns the raw volume into
// a processed float volume and feeds three display outputs from it (main,
// stage and summed). A parameter setter marks only the stage that owns the
// value modified, so the next update re-runs that stage and those after it.
class PreProcessScan : public Pipeline {
public:
    class Out;
    class SummedOut;

    explicit PreProcessScan(bool yDirection);
    ~PreProcessScan() override;

    vtkAlgorithmOutput* GetOutputPort() override;
    vtkDataObject* GetOutputDataObject() override;
    vtkImageData* GetImageOutput() override;
    void GetExtent(int extent[6]) override;
    void GetSpacing(double spacing[3]) override;
    void Connect() override;
    void Update() override;
    void ReadConfig() override;
    // Spacing of the outputs as (depth, trace, B-scan); the Y direction's
    // outputs exchange the last two like their volumes.
    virtual void SetSpacing(const double spacing[3]);
    virtual void SetOrigin(const double origin[3]);
    virtual void SetOrigin(double x, double y, double z);
    virtual void GetOrigin(double origin[3]);

    // The arrays hold the first valid trace and the valid trace count of each
    // B-scan. A null volume only marks the input absent: the outputs keep
    // their last data but are no longer updated.
    void SetInput(vtkSmartPointer<vtkImageData> volume, vtkIntArray* firstValid, vtkIntArray* validCount);
    bool HasInput() const { return hasInput_; }
    // Lets go of the memory of an input marked absent, once the outputs that
    // were made from it are released: the next volume is made before it
    // takes this one's place.
    void ReleaseInput();
    // Samples per A-scan of the input volume; 0 without one.
    int GetInputSampleCount() const;

    void SetTimeZero(std::uint8_t sample);
    std::uint8_t GetTimeZero();
    void SetPermittivity(float permittivity);
    float GetPermittivity();
    void SetOverlays(const std::string& overlays);
    std::string GetOverlays();
    void SetAntennaOffset(int millimetres);
    int GetAntennaOffset();
    void SetBgRemovalMedian();
    void SetBgRemovalClassify();
    void SetBgRemovalHighpass();
    void SetBgRemovalSurface();
    int GetBgRemovalAlgorithm();
    void SetAutoGainDeep(bool deep);
    bool GetAutoGainDeep();
    void SetSumUpThickness(std::uint8_t samples);
    std::uint8_t GetSumUpThickness();
    void SetSumUpMax();
    void SetSumUpMean();
    bool GetSumUpUseMax();
    void SetObjectSmoothing(bool on);
    bool GetObjectSmoothing() const { return objectSmoothing_; }
    void SetContrast(std::int8_t percent);
    float GetContrast();
    void SetContrastOnRaw(bool on) { contrastOnRaw_ = on; }
    void SetBistaticCorrectionEnabled(bool enabled);
    bool IsBistaticCorrectionEnabled();
    void SetMigration(vtkAlgorithm* stage);
    void UseFkMigration();
    void UseKirchhoffMigration();
    // The exchangeable migrations, for SetMigration.
    vtkAlgorithm* GetFkMigration() const { return fkMigration_; }
    vtkAlgorithm* GetKirchhoffMigration() const { return kirchhoffMigration_; }
    vtkAlgorithm* GetGazdagMigration() const { return gazdagMigration_; }
    vtkAlgorithm* GetMigration() const { return migration_; }
    void SetGazdagUseFFT(bool useFFT);
    // The chain owns a stage handed in; null puts the default back.
    void SetPostMigrationStage(vtkSmartPointer<vtkAlgorithm> stage);
    vtkAlgorithm* GetPostMigrationStage() const { return postMigration_; }

    // The stage output shows an intermediate stage; each returns its port.
    vtkAlgorithmOutput* SelectRawOutput();
    vtkAlgorithmOutput* SelectFilteredOutput();
    vtkAlgorithmOutput* SelectGainedOutput();
    vtkAlgorithmOutput* SelectFocusedOutput();
    vtkAlgorithmOutput* GetStageOutputPort();
    vtkAlgorithmOutput* GetSummedOutputPort();
    Out& GetStageOutput() { return *stageOut_; }
    Out& GetMainOutput() { return *mainOut_; }
    SummedOut& GetSummedOutput() { return *summedOut_; }
    // Along x, in world units, relative to the main output's origin.
    void SetStageOutputShift(double shift);
    void SetDepthLimit(int samples, int shiftSamples);

private:
    // The index of a stage in the chain, or the chain's size when absent.
    std::size_t IndexOf(vtkAlgorithm* stage) const;
    void FeedStageOutput(vtkAlgorithm* source);
    // Lets the pipeline release the outputs of the stages up to the
    // migration once the next stage has read them, all but the one the stage
    // output shows.
    void ReleaseOutputsBefore(vtkAlgorithm* shown);
    // Observes the first stage's start.
    void ReleaseOutputsAfterMigration(vtkObject*, unsigned long, void*);

    vtkSmartPointer<vtkImageData> input_;
    // Stages that can be out of the chain are held here as well.
    vtkSmartPointer<vtkAlgorithm> timeZero_;
    vtkSmartPointer<vtkAlgorithm> bistatic_;
    vtkSmartPointer<vtkAlgorithm> bgRemoval_;
    vtkSmartPointer<vtkAlgorithm> autoGain_;
    vtkSmartPointer<vtkAlgorithm> fkMigration_;
    vtkSmartPointer<vtkAlgorithm> gazdagMigration_;
    vtkSmartPointer<vtkAlgorithm> kirchhoffMigration_;
    vtkSmartPointer<vtkAlgorithm> mig2Post_;
    vtkSmartPointer<vtkAlgorithm> contrast_;
    vtkSmartPointer<vtkAlgorithm> clipper_;
    vtkImageContinuousErode3D* erode_ = nullptr;
    vtkImageContinuousDilate3D* dilate_ = nullptr;
    vtkAlgorithm* migration_ = nullptr;
    vtkAlgorithm* postMigration_ = nullptr;

    PassedOnVolumes passedOn_;
    unsigned long inputRunTag_ = 0;
    std::unique_ptr<Out> stageOut_;
    std::unique_ptr<Out> mainOut_;
    std::unique_ptr<SummedOut> summedOut_;

    bool hasInput_ = false;
    bool objectSmoothing_ = false;
    bool contrastOnRaw_ = false;
    bool yDirection_;
};
