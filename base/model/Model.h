#pragma once

#include "base/model/ModelBase.h"
#include "base/scan/SaveResult.h"

#include <memory>
#include <string>

class GenericPolyData;
class vtkActor;
class vtkImageActor;

// The program's model: renders both views and shows the ground-truth scene.
class Model : public ModelBase {
public:
    // The one model of the process, made on the first call. GUI thread only.
    static ModelBase* GetInstance();
    static void DeleteInstance();

    Model();
    ~Model() override;

    bool Is2DRenderingEnabled() const override { return render2D_; }
    bool Is3DRenderingEnabled() const override { return render3D_; }
    void SetupScene() override;
    void Render() override;

    bool SetAutoGainMode(int mode) override;
    void ApplyProcessingSettings(const Json::Value& application) override;
    void ApplyVisualizationSettings(const ScanUserSettings& settings) override;
    bool IsCameraRestored() const { return cameraRestored_; }

    void SetRenderingEnabled(bool render3D, bool render2D);
    vtkImageActor* GetTopView2DActor() const;
    vtkImageActor* GetCutPlane2DActorX() const;
    vtkImageActor* GetCutPlane2DActorY() const;
    // The lower edge of the depth slice in the X and in the Y section, and
    // its marker beside the X section: the render view picks them to drag
    // the slice thickness and widens them while it does.
    vtkActor* GetSumUpEdgeLineX() const;
    vtkActor* GetSumUpEdgeLineY() const;
    vtkActor* GetSumUpEdgeMarkerX() const;

    // Snapshots: named copies of the scan's settings in its file. AddSnapshot
    // gives the new snapshot's index, -1 without a scan or on failure.
    int AddSnapshot();
    // The settings saved with a new snapshot of them in one step: the file
    // takes both or neither.
    HDF::SaveResult SaveWithSnapshot();
    int GetSnapshotCount() const;
    void DeleteSnapshot(const std::string& name);
    Snapshot GetSnapshotByName(const std::string& name) const;
    Snapshot GetSnapshotByIndex(int index) const;
    void RestoreSnapshot(const std::string& name);

protected:
    void ApplySettingHook(SettingHook hook, const Json::Value& stored) override;

private:
    std::unique_ptr<GenericPolyData> rebars_;
    std::unique_ptr<GenericPolyData> plates_;
    std::unique_ptr<GenericPolyData> outerTolerance_;
    bool render3D_ = true;
    bool render2D_ = true;
    // Set when the stored settings brought a 3D camera along.
    bool cameraRestored_ = false;
    // A snapshot name of the clock's second, after the last one given.
    const std::string& NextSnapshotName();
    std::string lastSnapshotName_;
};
