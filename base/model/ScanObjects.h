#pragma once

#include "base/model/ModelBase.h"

#include <vtkSmartPointer.h>

#include <cstdint>
#include <memory>

class CutPlane;
class CutPlane2D;
class IsoSurface;
class Outline;
class PreProcessScan;
class vtkAlgorithm;
class vtkImageData;
class vtkIntArray;
class vtkRenderer;

// One scan direction: its processing chain and the scene objects it feeds
// (iso-surface, outline and cut plane in 3D, section image in 2D), with the
// stage and slice the cross sections show. The model makes one per direction
// and keeps it; a new scan only hands in a new volume.
class ModelBase::ScanObjects {
public:
    enum CrossSectionType : std::int32_t { Default = 0, Focused = 1, Gained = 2, Filtered = 3, Raw = 4 };

    // The renderer places are the model's own fields, so that the objects
    // follow the model's renderers. direction: 0 X, 1 Y.
    ScanObjects(ModelBase* model, vtkRenderer** renderer3D, vtkRenderer** renderer2D, int direction);
    virtual ~ScanObjects();
    ScanObjects(const ScanObjects&) = delete;
    ScanObjects& operator=(const ScanObjects&) = delete;

    // A null volume with null arrays empties the direction.
    virtual void SetInput(vtkSmartPointer<vtkImageData> volume, vtkIntArray* firstValid,
                          vtkIntArray* validLength);
    virtual bool HasData() const;
    // In the 3D view with data, and not hidden.
    bool IsSurfaceShown() const;
    virtual void SetPosition(const double& x, const double& y, const double& z);
    virtual void GetExtent(int extent[6]) const;
    // mm; zeros without data.
    virtual void GetSize(Vec3& size) const;
    virtual void GetSpacing(Vec3& spacing) const;
    // Ignored without data; the cut planes clamp the index to their extent.
    virtual void SetCrossSectionPos(std::int32_t index);
    virtual std::int32_t GetCrossSectionPos() const { return crossSectionPos; }
    virtual void SetContrast(std::int32_t percent);
    virtual void ReapplyCrossSectionPos();
    virtual CutPlane* GetCutPlane() const { return cutPlane.get(); }
    virtual CutPlane2D* GetCutPlane2D() const { return sectionImage.get(); }
    virtual Outline* GetOutline() const { return outline.get(); }
    // How far the shown stage starts above the processed volume, mm: the
    // stages before migration still hold the samples above time zero.
    virtual double GetStageDepthShift() const;
    virtual bool SetCrossSectionData(std::int32_t type, bool force);
    virtual std::int32_t GetCrossSectionData() const { return crossSectionData; }
    virtual void UpdateDepthLimit();
    virtual void Update();
    virtual void SetUseDedicatedContrastOnRawCutplane(bool on);
    virtual void SetPostMigrationStage(vtkSmartPointer<vtkAlgorithm> stage);
    virtual vtkAlgorithm* GetPostMigrationStage() const;
    virtual void ConnectScene();
    // Frees what the chain and the scene objects hold of the scan shown last,
    // but for the volume handed in; asked again, they run anew.
    virtual void ReleaseData();

    // Read directly by the model.
    vtkRenderer** renderer3D;
    vtkRenderer** renderer2D;
    std::unique_ptr<PreProcessScan> chain;
    std::unique_ptr<IsoSurface> isoSurface;
    std::unique_ptr<Outline> outline;
    std::unique_ptr<CutPlane> cutPlane;
    std::unique_ptr<CutPlane2D> sectionImage;
    std::int32_t crossSectionData = Default;
    std::int32_t direction;
    std::int32_t crossSectionPos = 0;
    ModelBase* model;
};
