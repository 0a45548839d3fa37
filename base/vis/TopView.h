#pragma once

#include "base/vis/Pipeline.h"

#include <vtkAssembly.h>
#include <vtkCommand.h>
#include <vtkSmartPointer.h>

#include <memory>
#include <vector>

class LookupTable;
class PreProcessScan;
class vtkExtractVOI;
class vtkImageActor;
class vtkImageAppend;
class vtkImageBlend;
class vtkImageChangeInformation;
class vtkImageData;
class vtkImageMapToColors;
class vtkImageMathematics;
class vtkImageResample;
class vtkTrivialProducer;

namespace Sensing {
class EMScan7Trk;
struct EMOverlayImage;
struct EMOverlayPlacement;
} // namespace Sensing
namespace User {
struct Settings;
}

// The horizontal slice of both scan directions at one depth, coloured and
// optionally overlaid with the EM sensor picture: one image actor in an
// assembly. Built again whenever data, depth or colour table change.
class TopView : public vtkAssembly {
public:
    // One direction's slice at the depth, from its summed output. With the
    // other direction drawn as well it is resampled to the finer spacing of
    // the two and padded with zeros so that both share one grid.
    class SingleScan : public Pipeline {
    public:
        SingleScan();
        // other is null when the other direction is not drawn.
        void Build(PreProcessScan& scan, PreProcessScan* other, int depthIndex, bool yDirection);

    private:
        // The extraction alone, or with the resampling and the padding.
        void UseStages(bool padded);
        // Gives the zero block the extent and spacing, or holds none where
        // the extent is empty along the axis; true when a block came or went.
        static bool ShapeBlock(vtkSmartPointer<vtkImageData>& block, const int extent[6],
                               const double spacing[3], int axis);

        vtkSmartPointer<vtkExtractVOI> extract_;
        vtkSmartPointer<vtkImageResample> resample_;
        vtkSmartPointer<vtkImageAppend> append_;
        // The zero blocks before and after the resampled slice.
        vtkSmartPointer<vtkImageData> before_;
        vtkSmartPointer<vtkImageData> after_;
    };

    // Fired by the view at the end of every Build.
    static constexpr unsigned long BuiltEvent = vtkCommand::UserEvent + 1;

    static TopView* New(int depthIndex = 0);
    vtkTypeMacro(TopView, vtkAssembly);

    // Runs the chains' summed outputs as far as they are out of date.
    void Build(PreProcessScan& x, PreProcessScan& y, const LookupTable* table);
    // Until the next Build, neither a refresh nor a recolouring asks the
    // chains it was built from for their outputs: chains that lost their
    // scan would run again from what is left of it.
    void Forget();
    // Used by the next Build.
    void SetDepthIndex(int index) { depthIndex_ = index; }
    int GetDepthIndex() const { return depthIndex_; }
    // A direction is drawn when it has data and (its flag is set, or the
    // other flag is clear, or the other direction has no data).
    void SetIncludeX(bool include) { includeX_ = include; }
    void SetIncludeY(bool include) { includeY_ = include; }
    bool GetIncludeX() const { return includeX_; }
    bool GetIncludeY() const { return includeY_; }

    void SetOpacity(float opacity);
    void SetVisibility(vtkTypeBool visible) override;
    vtkTypeBool GetVisibility() override;
    vtkAlgorithmOutput* GetOutputPort();
    // Not brought up to date by this call.
    vtkImageData* GetOutput();
    // Recolours without rebuilding; nothing before the first Build.
    void SetLookupTable(const LookupTable& table);
    // An empty scan, or one without a picture, hides the overlay but keeps
    // its last pixels.
    void SetEMOverlay(const std::shared_ptr<Sensing::EMScan7Trk>& scan, const User::Settings& settings);

    vtkImageActor* GetImageActor() const;

protected:
    explicit TopView(int depthIndex);
    ~TopView() override;

    // Writes a picture of exactly width x height pixels into the overlay,
    // shifting a quick-scan strip of the scan by its lead, and shows it at
    // the opacity; any other picture leaves the overlay's pixels and hides
    // it.
    void ShowOverlay(const Sensing::EMOverlayImage& picture, const Sensing::EMOverlayPlacement& placement,
                     const Sensing::EMScan7Trk* scan, double opacity);

    vtkSmartPointer<vtkImageData> overlay_;
    vtkSmartPointer<vtkImageBlend> blend_;

private:
    void Refresh();

    vtkSmartPointer<vtkTrivialProducer> overlayProducer_;
    vtkSmartPointer<vtkImageActor> actor_;
    int depthIndex_;
    bool includeX_ = true;
    bool includeY_ = true;
    SingleScan xScan_;
    SingleScan yScan_;
    // The combining filters, kept from build to build; chain_ holds those
    // the last build uses, first to last, and changes only with them.
    vtkSmartPointer<vtkImageMathematics> maximum_;
    vtkSmartPointer<vtkImageChangeInformation> change_;
    vtkSmartPointer<vtkImageMapToColors> colours_;
    std::vector<vtkSmartPointer<vtkAlgorithm>> chain_;
};

// Zeros of unsigned 16-bit with one component; an extent ending before its
// start on some axis gives an empty image. The caller owns one reference.
vtkImageData* CreateBlankImage(const int extent[6], const double spacing[3]);
