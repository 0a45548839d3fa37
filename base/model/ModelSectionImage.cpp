/*
 * Builds a detached image of one section by wiring a short VTK pipeline: a source chosen by
 * direction, an axis permutation that brings the wanted plane into the image's own X and Y, one or
 * two flips and, for the X and Y sections, a cut down to a single slice. Any direction other than
 * Y or Z, in either letter case, gives the X section. The caller receives a deep copy, so later
 * pipeline runs do not alter it.
 */
#include "base/model/ModelBase.h"

#include "base/model/ScanObjects.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/TopView.h"

#include <vtkExtractVOI.h>
#include <vtkImageData.h>
#include <vtkImageFlip.h>
#include <vtkImagePermute.h>
#include <vtkImageShiftScale.h>

#include <algorithm>

// A section as a stand-alone image for scripts: the X or Y section or the
// depth slice, turned so that it reads like the 2D view.

vtkSmartPointer<vtkImageData> ModelBase::GetCrossSectionImage(char direction, bool values) {
    const bool y = direction == 'Y' || direction == 'y';
    const bool depth = direction == 'Z' || direction == 'z';
    ScanObjects& objects = y ? *scanObjectsY_ : *scanObjectsX_;

    auto permute = vtkSmartPointer<vtkImagePermute>::New();
    if (depth) {
        vtkAlgorithmOutput* slice = topView_->GetOutputPort();
        if (slice == nullptr)
            return vtkSmartPointer<vtkImageData>::New();
        permute->SetInputConnection(slice);
        permute->SetFilteredAxes(1, 2, 0);
    } else if (values) {
        vtkAlgorithmOutput* input = objects.cutPlane->GetInputConnection();
        if (input == nullptr)
            return vtkSmartPointer<vtkImageData>::New();
        // A pass-through stage, so that the values are brought up to date.
        auto pass = vtkSmartPointer<vtkImageShiftScale>::New();
        pass->SetInputConnection(input);
        pass->Update();
        permute->SetInputConnection(pass->GetOutputPort());
    } else {
        // The coloured image is attached as plain data, so updating this pipeline does not re-run
        // whatever produced it. For the depth slice the values flag has no effect.
        vtkImageData* coloured = objects.cutPlane->GetImageOutput();
        if (coloured == nullptr)
            return vtkSmartPointer<vtkImageData>::New();
        permute->SetInputData(coloured);
    }
    if (!depth) {
        if (y)
            permute->SetFilteredAxes(2, 0, 1);
        else
            permute->SetFilteredAxes(1, 0, 2);
    }

    vtkSmartPointer<vtkAlgorithm> last = permute;
    if (y) {
        auto flip = vtkSmartPointer<vtkImageFlip>::New();
        flip->SetInputConnection(last->GetOutputPort());
        flip->SetFilteredAxis(0);
        last = flip;
    }
    auto flip = vtkSmartPointer<vtkImageFlip>::New();
    flip->SetInputConnection(last->GetOutputPort());
    flip->SetFilteredAxis(1);
    last = flip;

    // The permutation put the stack of sections on the third axis, so extent[4] and extent[5]
    // bound the section index. The flip must run first, because that extent is known only from its
    // output; the clamp then keeps the one-slice cut inside it.
    if (!depth) {
        flip->Update();
        int extent[6];
        flip->GetOutput()->GetExtent(extent);
        const int index = std::clamp(y ? GetCrossSectionPosY() : GetCrossSectionPosX(), extent[4], extent[5]);
        auto cut = vtkSmartPointer<vtkExtractVOI>::New();
        cut->SetInputConnection(flip->GetOutputPort());
        cut->SetVOI(extent[0], extent[1], extent[2], extent[3], index, index);
        last = cut;
    }
    last->Update();
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->DeepCopy(vtkImageData::SafeDownCast(last->GetOutputDataObject(0)));
    return image;
}
