#pragma once

#include "base/model/Layout2D.h"
#include "base/model/MarkerDisplay.h"
#include "base/model/MarkerLabel.h"
#include "base/model/MementoManager.h"
#include "base/model/OverlayList.h"
#include "base/model/ProcessingSettings.h"
#include "base/model/SceneDecorations.h"
#include "base/scan/AnnotationItem.h"
#include "base/scan/DrillHole.h"
#include "base/scan/SaveResult.h"
#include "base/scan/ScanUserSettings.h"
#include "base/scan/UserSettings.h"
#include "common/UnitsSelector.h"

#include <json/value.h>
#include <vtkSmartPointer.h>
#include <wx/colour.h>
#include <wx/image.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class CalibrationMarker;
enum class SettingHook;
class CutPlane2D;
class LookupTable;
class ScaleSet;
class TopView;
class VtkOut;
class vtkActor;
class vtkImageData;
class vtkPoints;
class vtkRenderer;

namespace GroundTruth {
class Scene;
}
namespace HDF {
class Scan;
}

// A point or a size in the scene, mm: (depth, along X, along Y) for volumes.
using Vec3 = std::array<double, 3>;

// The one model of the open scan that every view, script and dialog works
// through. It owns the scan document, both directions' processing chains with
// their scene objects and every setting of the analysis views, and tells the
// registered views what changed. GUI thread only.
class ModelBase {
public:
    class ScanObjects;

    // What a view implements to hear of the model.
    class IView {
    public:
        // After every render.
        virtual void OnModelUpdated() = 0;
        virtual void OnModelChanged(int changeType) = 0;
        virtual ~IView() = default;
    };

    enum ChangeType : std::int32_t {
        SceneData = 0,
        SectionPositions = 1,
        SurfaceThreshold = 2,
        Permittivity = 3,
        Overlays = 4,
        CursorPosition = 5,
        Visibility = 6,
        Colors = 7,
        Transparency = 8,
        CrossSectionData = 9,
        ColorScheme = 10,
        Contrast = 11,
        TimeZero = 12,
        MigrationAlgorithm = 13,
        BgRemovalMode = 14,
        SumUpType = 15,
        SumUpThickness = 16,
        AutoGainMode = 17,
        ObjectSmoothing = 18,
        Drillholes = 19,
        Annotations = 20,
        DepthCalibration = 21,
        Comment = 22,
        All = 23,
    };

    // Holds a change batch open for its lifetime.
    class ChangesGuard {
    public:
        explicit ChangesGuard(ModelBase* model);
        ~ChangesGuard();
        ChangesGuard(const ChangesGuard&) = delete;
        ChangesGuard& operator=(const ChangesGuard&) = delete;

    private:
        ModelBase* model_;
    };

    // Holds a render batch open for its lifetime.
    class RenderBatchGuard {
    public:
        explicit RenderBatchGuard(ModelBase* model);
        ~RenderBatchGuard();
        RenderBatchGuard(const RenderBatchGuard&) = delete;
        RenderBatchGuard& operator=(const RenderBatchGuard&) = delete;

    private:
        ModelBase* model_;
    };

    explicit ModelBase(VtkOut* vtkOut);
    ModelBase(const ModelBase&) = delete;
    ModelBase& operator=(const ModelBase&) = delete;

    // The virtual operations, in the order every implementation keeps.
    virtual ~ModelBase();
    virtual bool Is2DRenderingEnabled() const = 0;
    virtual bool Is3DRenderingEnabled() const = 0;

    // Opening, applying and discarding scans. Paths are full UTF-8 paths.
    virtual void LoadScan(const std::string& path, bool keepSettings);
    virtual void SetupScene() = 0;
    virtual void VisualizeScan(std::shared_ptr<HDF::Scan> scan);
    virtual void OpenScan(const std::string& path, bool readOnly);
    virtual void DiscardCurrentScan();
    virtual bool IsQuickScan() const;
    virtual bool HasScanData() const;
    virtual bool HasEMData() const;

    virtual void SetGridVisible(bool visible);
    virtual void SetStartPointVisible(bool visible);
    virtual void SetSurfaceXVisible(bool visible);
    virtual void SetSurfaceYVisible(bool visible);
    virtual void SetOutlineXVisible(bool visible);
    virtual void SetOutlineYVisible(bool visible);
    virtual void SetCrossSectionXVisible(bool visible);
    virtual void SetCrossSectionYVisible(bool visible);
    virtual void SetCrossSectionZVisible(bool visible);
    virtual void SetCursorVisible(bool visible);
    virtual void SetDrillholeMarkersVisible(bool visible);
    virtual void SetAnnotationMarkersVisible(bool visible);
    virtual void SetQsrMarkersVisible(bool visible);

    virtual void SetBackgroundColor(const wxColour& colour);
    virtual void SetGridColor(const wxColour& colour);
    virtual void SetStartPointColor(const wxColour& colour);
    virtual void SetSurfaceXColor(const wxColour& colour);
    virtual void SetSurfaceYColor(const wxColour& colour);
    virtual void SetOutlineXColor(const wxColour& colour);
    virtual void SetOutlineYColor(const wxColour& colour);
    virtual void SetCursorColor(const wxColour& colour);
    virtual void SetUncoveredAreaColor(const wxColour& colour);
    virtual void SetAmbiguousAreaColor(const wxColour& colour);
    virtual void SetDepthMarkerColor(const wxColour& colour);
    virtual void SetDrillholeMarkersColor(const wxColour& colour);
    virtual void SetAnnotationMarkersColor(const wxColour& colour);
    virtual void SetQsrMarkersColor(const wxColour& colour);

    virtual void SetColorScheme(int scheme);
    virtual int GetColorScheme() const;
    virtual void SetCrossSectionContrast(int percent);
    virtual int GetCrossSectionContrast() const;
    virtual void SetBscanContrast(int percent);

    virtual bool SetCrossSectionData(int type, bool force);
    virtual int GetCrossSectionData() const;
    virtual void SetGazdagFlag(bool on);
    virtual void UseBistaticCorrection(bool on);
    virtual bool GetUseBistaticCorrection() const;
    virtual void SetAntennaOffset(std::int32_t millimetres);
    virtual std::int32_t GetAntennaOffset() const;
    virtual void SetObjectSmoothing(bool on);
    virtual bool GetObjectSmoothing() const;

    virtual int GetMaxCrossSectionPosX() const;
    virtual int GetMaxCrossSectionPosY() const;
    virtual int GetMaxCrossSectionPosZ() const;
    virtual int GetCrossSectionPosX() const;
    virtual int GetCrossSectionPosY() const;
    virtual int GetCrossSectionPosZ() const;
    virtual void SetCrossSectionPosX(int index, bool moveCursor);
    virtual void SetCrossSectionPosY(int index, bool moveCursor);
    virtual void SetCrossSectionPosZ(int index, bool moveCursor, bool updateTopView);
    virtual int CrossSectionPosXFromMm(double mm) const;
    virtual int CrossSectionPosYFromMm(double mm) const;
    virtual int CrossSectionPosZFromMm(double mm) const;
    virtual void MoveCrossSectionX(double mm);
    virtual void MoveCrossSectionY(double mm);
    virtual void MoveCrossSectionZ(double mm);
    virtual void GetScanSizeX(Vec3& size) const;
    virtual void GetScanSizeY(Vec3& size) const;
    virtual void GetScanSize(Vec3& size) const;
    virtual double GetSpacingX() const;
    virtual double GetSpacingY() const;
    virtual void UpdateTopView();

    virtual void ComputeSpacing(Vec3& spacing) const;
    virtual bool SetPermittivity(float permittivity);

    virtual void CalibrateDepthAtCursor();
    virtual void ClearDepthCalibration();
    virtual bool IsCursorAtDepthCalibration() const;

    virtual float GetPermittivity() const;

    virtual bool HasDepthCalibration() const;
    virtual bool IsDepthCalibrationValid() const;

    virtual void SyncPermittivityFromPipeline();

    virtual void AddDrillholeAtCursor();
    virtual void RemoveDrillholeAtCursor();
    virtual void RemoveAllDrillholes();
    virtual bool IsDrillholeAtCursor() const;
    virtual int GetPlacedDrillholeCount() const;
    virtual int GetDrillholeCount() const;
    virtual int FindDrillholeAtCursor() const;
    // Points into the scan's list; an add leaves it valid, a removal does not.
    virtual DrillHole* GetDrillhole(int index) const;
    virtual void AddAnnotationAtCursor();
    virtual void RemoveAnnotationAtCursor();
    virtual void RemoveAllAnnotations();
    virtual bool IsAnnotationAtCursor() const;
    virtual int GetPlacedAnnotationCount() const;
    virtual int GetAnnotationCount() const;
    virtual int FindAnnotationAtCursor() const;
    virtual AnnotationItem* GetAnnotation(int index) const;
    // Rebuild the markers of a kind from the open scan's list after its
    // records were changed in place; the annotation page hears of it.
    virtual void UpdateDrillholeMarkers(bool render);
    virtual void UpdateAnnotationMarkers(bool render);

    virtual void SetOverlayEnabled(bool enabled);
    virtual bool IsOverlayEnabled() const;
    virtual bool SetOverlayPermittivity(float permittivity);
    virtual float GetOverlayPermittivity() const;
    // mm.
    virtual bool SetOverlayThickness(float thickness);
    virtual float GetOverlayThickness() const;
    // The layers' JSON text (UTF-8); false when it was refused, but the
    // layers are applied again either way.
    virtual bool SetOverlays(const std::string& text);
    virtual std::string GetOverlays() const;
    virtual double GetOverlayDepthShift() const;

    virtual void SetTimeZero(int sample);
    virtual int GetTimeZero() const;
    virtual void SetSumUpThicknessSamples(int samples);
    virtual int GetSumUpThicknessSamples() const;
    virtual void SetSumUpThickness(double mm);
    virtual double GetSumUpThickness() const;

    virtual void SetSurfaceThreshold(int percent);
    virtual int GetSurfaceThreshold() const;

    virtual void SetMaxVisibleDepth(double mm);
    virtual double GetMaxVisibleDepth() const;

    virtual ScanObjects* GetScanObjectsX() const;
    virtual ScanObjects* GetScanObjectsY() const;
    virtual TopView* GetTopView() const;
    virtual GroundTruth::Scene* GetGroundTruthScene() const;

    virtual vtkSmartPointer<vtkImageData> GetCrossSectionImage(char direction, bool values);

    virtual void SetUseDedicatedContrastOnRawCutplane(bool on);
    virtual bool GetUseDedicatedContrastOnRawCutplane() const;

    virtual bool SetAutoGainMode(int mode);
    virtual int GetAutoGainMode() const;
    virtual void SetBgRemovalMode(int mode);
    virtual int GetBgRemovalMode() const;
    virtual void SetSumUpType(int type);
    virtual int GetSumUpType() const;

    virtual void UpdateDepthRange();
    virtual void Update2DScalePositions();
    virtual void UpdateSumUpLines(const double& thickness);
    virtual void Update2DLayout();

    virtual void RequestRender();

    virtual void UpdateAll();

    virtual bool LoadConfigFile(const std::string& path);
    virtual bool SetConfigString(const std::string& json);
    virtual std::string GetConfigString() const;
    virtual void ReadConfig();

    virtual void SetCrossSectionOpacity(int percent);
    virtual int GetCrossSectionOpacity() const;

    virtual void SetSampleTime(float picoseconds, bool update);
    virtual float GetSampleTime() const;

    virtual std::shared_ptr<HDF::Scan> GetCurrentScan() const;
    // The user's edits of the open scan can be kept in its file: its format
    // takes settings and nothing gave them up (the other writer's version
    // chosen, say).
    bool EditsCanBeKept() const;

    virtual void SetCursorX(double x);
    virtual void SetCursorY(double y);
    virtual void SetCursorZ(double z);
    virtual double GetCursorX() const;
    virtual double GetCursorY() const;
    virtual double GetCursorZ() const;
    virtual void SetCursorXY(double x, double y);
    virtual void SetCursorXZ(double x, double z);
    virtual void SetCursorYZ(double y, double z);

    virtual void StoreSettingToJson(int changeType);
    // The one save of the open scan's settings: every setting goes into the
    // document before it is written as kind says.
    HDF::SaveResult SaveSettings(HDF::SaveKind kind);

    virtual void SetUnscannedAreaStyle(double lineWidth, double barLength);
    // The user-interface language in the numbering of the program's settings
    // (112 Japanese); start-up sets it once.
    void SetUILanguage(std::int32_t language) { uiLanguage_ = language; }
    virtual void Compute2DBounds(double bounds[6], bool topViewOnly) const;

    virtual void SetComment(const std::string& comment);
    virtual std::string GetComment() const;

    virtual void RevertSettings();

    virtual bool StorePreviewImage(const wxImage& image, int size);
    virtual wxImage GetPreviewImage(int size) const;
    virtual bool SetPreviewImage(const wxImage& image);

    virtual void Render() = 0;

    virtual void SetSampleDistance(float mm);
    virtual void SetTrackDistance(float mm);

    virtual void SetScan(std::shared_ptr<HDF::Scan> scan, bool keepSettings);

    virtual void ApplyProcessingSettings(const Json::Value& application);
    virtual void ApplyVisualizationSettings(const ScanUserSettings& settings);

    virtual void UpdateScales();

    virtual void RefreshViews();

    virtual void UpdateCursorGraphics();

    virtual void NotifyChange(int changeType);
    virtual void NotifyViewsChanged(int changeType);

    virtual void SetOrigins(const Vec3& cornerX, const Vec3& cornerY);
    virtual void SetOrigins(double x0, double x1, double x2, double y0, double y1, double y2);

    virtual void GetOrigins(Vec3& cornerX, Vec3& cornerY) const;

    virtual void ApplyOverlays();

    virtual void ReportCursorPosition();

    // The glyphs and numbered labels of the drill holes and annotations,
    // rebuilt from the lists of settings (the scan's own).
    virtual void RebuildDrillholeMarkers(const ScanUserSettings& settings);
    virtual void RebuildAnnotationMarkers(const ScanUserSettings& settings, bool report);
    bool AreDrillholeMarkersVisible() const;
    bool AreAnnotationMarkersVisible() const;
    bool AreQsrMarkersVisible() const;
    vtkPoints* GetDrillholePoints() const;
    vtkPoints* GetAnnotationPoints() const;
    const std::vector<MarkerLabel>& GetDrillholeLabels2D() const { return markers_->GetDrillholeLabels2D(); }
    const std::vector<MarkerLabel>& GetAnnotationLabels2D() const {
        return markers_->GetAnnotationLabels2D();
    }

    // One debug record under the tag "ModelBase"; the text stays UTF-8.
    void Log(const std::string& text) const;

    // Change and render batches; they nest and must be balanced (the guards
    // see to that).
    void BeginChanges();
    void EndChanges();
    void FlushChanges();
    void BeginRenderBatch();
    void EndRenderBatch();
    [[nodiscard]] ChangesGuard GuardChanges() { return ChangesGuard(this); }
    [[nodiscard]] RenderBatchGuard GuardRenderBatch() { return RenderBatchGuard(this); }
    // The model does not own its views; a view leaves before it dies.
    void AddView(IView* view);
    void RemoveView(IView* view);

    // depth offset = permittivity x slope + offset, mm.
    double GetDepthOffset() const;
    double GetTotalDepthOffset() const;

    // Processing parameters, the EM settings history and the stored settings.
    class ChangeListener;
    using SettingsHistory = MementoManager<User::Settings>;
    using SettingsTransaction = TransactionManager<User::Settings>::Transaction;
    // offset in mm, slope in mm per unit of permittivity.
    void SetDepthOffset(double offset, double slope);
    double GetDepthOffsetSlope() const { return processing_.GetDepthOffsetSlope(); }
    void SetMigrationAlgorithm(std::int32_t index);
    std::int32_t GetMigrationAlgorithm() const { return processing_.GetMigrationAlgorithm(); }
    SettingsTransaction BeginSettingsTransaction(std::uint8_t changeMask);
    std::shared_ptr<User::Settings> GetCurrentSettings() const;
    SettingsHistory& GetSettingsHistory() const { return *settingsHistory_; }
    void ApplyUserSettings(const User::Settings& settings);
    const User::Settings& GetEMViewSettings() const { return emViewSettings_; }
    bool IsEMOverlayApplied() const { return emOverlayApplied_; }
    // What the stored settings read of the scene.
    bool IsGridVisible() const;
    bool IsStartPointVisible() const;
    bool IsSurfaceXVisible() const;
    bool IsSurfaceYVisible() const;
    bool IsOutlineXVisible() const;
    bool IsOutlineYVisible() const;
    bool IsCrossSectionXVisible() const;
    bool IsCrossSectionYVisible() const;
    bool IsCrossSectionZVisible() const;
    wxColour GetBackgroundColor() const;
    wxColour GetGridColor() const;
    wxColour GetStartPointColor() const;
    wxColour GetSurfaceXColor() const;
    wxColour GetSurfaceYColor() const;
    wxColour GetOutlineXColor() const;
    wxColour GetOutlineYColor() const;
    wxColour GetCursorColor() const;
    wxColour GetUncoveredAreaColor() const;
    wxColour GetAmbiguousAreaColor() const;
    wxColour GetDepthMarkerColor() const;
    wxColour GetDrillholeMarkersColor() const;
    wxColour GetAnnotationMarkersColor() const;
    wxColour GetQsrMarkersColor() const;
    double GetScanOffsetX() const { return scanOffsetX_; }
    double GetScanOffsetY() const { return scanOffsetY_; }

    // The cursor's ranges: the X direction's extent along X, the Y
    // direction's along Y (half a track inside for quick scans) and the
    // visible depth from the surface. Infinity clamps, NaN passes unchanged.
    double ClampCursorX(double x) const;
    double ClampCursorY(double y) const;
    double ClampCursorZ(double z) const;
    // (x min, x max, y min, y max, depth min, depth max), mm.
    void GetVisibleBounds(double bounds[6]) const;
    // Two points at x = -1600 per measured distance, from the surface down to
    // the visible depth of the X section.
    void UpdateDistanceMarkers(const ScanUserSettings& settings);
    // Half the 2D cursor line along X (Y); the padded ones leave a margin of
    // 3 % when a camera is fitted to them.
    double GetCursorLineHalfLengthX() const;
    double GetCursorLineHalfLengthY() const;
    double GetPaddedCursorLineHalfLengthX() const;
    double GetPaddedCursorLineHalfLengthY() const;
    // The rulers and the quantities of the last 2D layout.
    const ScaleSet& GetScaleSet() const { return *scales_; }
    const Layout2D& Get2DLayout() const { return layout2D_; }

    // The scene graph the views draw.
    vtkRenderer* GetRenderer3D() const { return renderer3D_; }
    vtkRenderer* GetRenderer2D() const { return renderer2D_; }
    // The corners of the quick-scan direction mark, as last applied.
    const std::array<Vec3, 3>& GetDirectionMarkCorners() const {
        return decorations_->GetDirectionMarkCorners();
    }
    // The tip of the start-point cone.
    void GetStartPointPosition(double position[3]) const;

    // The largest volume, in samples, that opening a scan will build: more
    // than the reader's own limits ever allow for a device scan, far less than
    // what a damaged sample distance can ask for.
    static constexpr std::uint64_t MaxPaddedVolumeSamples = std::uint64_t{1} << 30;

protected:
    // Puts the three calibration markers on the stored calibration spot, at
    // the section images' current places.
    void PlaceCalibrationMarkers();
    // The stored settings' rules that need the model's inner state, with the
    // stored member each reads (SettingDescriptors runs the others).
    virtual void ApplySettingHook(SettingHook hook, const Json::Value& stored);
    std::function<void(SettingHook, const Json::Value&)> Hooks();
    // The calibrated permittivity and the calibration markers from a stored
    // depth-calibration record; a record without one clears the calibration.
    void RestoreDepthCalibration(const Json::Value& record);
    // Builds the top view from both chains now, also inside a render batch,
    // and shows its depth slice in 2D; what the batch asked for is done.
    void BuildTopView();

    // Which change types are waiting and how deep the batches are. Delivery
    // runs with the state unlocked, so the thread that delivers is recorded
    // instead: its own batching calls during delivery do nothing.
    class BatchingState {
    public:
        // Locked, or not owning when the calling thread is delivering.
        std::unique_lock<std::mutex> TryLock();

        std::mutex mutex;
        std::thread::id deliveringThread;
        std::int64_t changeDepth = 0;
        std::int64_t renderDepth = 0;
        std::int64_t pendingRenders = 0;
        // The top view was asked for while a render batch was open: it is
        // built once, when the batch ends.
        bool topViewDue = false;
        std::set<std::int32_t> pendingChanges;
    };

    // Calls UpdateScales when the process-wide unit system changes.
    class UnitsObserver : public UnitsSelector::IObserver {
    public:
        explicit UnitsObserver(ModelBase& model) : model_(model) {}
        void OnUnitsChanged(int unitSystem) override;

    private:
        ModelBase& model_;
    };

    // The start point, the 2D view's lines and marks and the unscanned areas
    // with their look, and the background.
    std::unique_ptr<SceneDecorations> decorations_;
    // Where the depth was calibrated: in the top view, the X and the Y section.
    std::unique_ptr<CalibrationMarker> calibrationMarkerTop_;
    std::unique_ptr<CalibrationMarker> calibrationMarkerX_;
    std::unique_ptr<CalibrationMarker> calibrationMarkerY_;
    std::unique_ptr<ScaleSet> scales_;
    Layout2D layout2D_;

    VtkOut* vtkOut_;
    std::set<IView*> views_;

    // The processing settings; ModelBase alone redoes what their changes
    // leave to redo (RedoAfter).
    ProcessingSettings processing_;
    double scanOffsetX_ = 0.0; // mm
    double scanOffsetY_ = 0.0; // mm
    OverlayList overlays_;
    double overlayDepthShift_ = 0.0; // mm
    double cursorX_ = 0.0;
    double cursorY_ = 0.0;
    double cursorZ_ = 0.0;

    // Drill holes, annotations and quick-scan distance markers as drawn.
    std::unique_ptr<MarkerDisplay> markers_;

    vtkRenderer* renderer3D_ = nullptr;
    vtkRenderer* renderer2D_ = nullptr;

    std::unique_ptr<ScanObjects> scanObjectsX_;
    std::unique_ptr<ScanObjects> scanObjectsY_;
    vtkSmartPointer<TopView> topView_;
    std::unique_ptr<CutPlane2D> topView2D_;

    std::unique_ptr<GroundTruth::Scene> groundTruth_;
    std::unique_ptr<LookupTable> crossSectionLut_;
    std::unique_ptr<LookupTable> coverageLut_;

    int colorScheme_ = 0;
    bool quickScan_ = false;

    std::shared_ptr<HDF::Scan> scan_;

    double maxVisibleDepth_ = 320.0; // mm
    std::string comment_;            // UTF-8

    std::unique_ptr<UnitsObserver> unitsObserver_;
    ScanUserSettings userSettings_;
    std::map<int, std::vector<std::uint8_t>> previewImages_;
    // The numeric id of the user-interface language; 112 asks for the dense
    // corrupt-sweep mark.
    std::int32_t uiLanguage_ = -1;
    User::Settings emViewSettings_;
    bool emOverlayApplied_ = false;
    std::shared_ptr<SettingsHistory> settingsHistory_;
    std::unique_ptr<ChangeListener> changeListener_;

    BatchingState batching_;

    // Both directions' chains, X first.
    ProcessingSettings::Chains BothChains() const;

private:
    friend class ScanObjects;

    void CreateSceneObjects();
    // Feeds the 2D top view from the 3D one and shows it; hidden until then,
    // since an image actor without input errs on every render.
    void ConnectTopView2D();
    void DestroySceneObjects();
    // Sizes the 2D markers to the share of the 2D view's frame that they
    // take in an image scan's.
    void SizeMarkersToFrame();
    // The sections under a cursor position (clamped to the last one: a
    // position on the far edge converts to one past it), and what follows
    // every move of two cursor coordinates.
    void ShowSectionXAt(double y);
    void ShowSectionYAt(double x);
    void ShowDepthSliceAt(double z);
    void FinishCursorMove();
    // The quick-scan and image-scan placement of the start point, the
    // direction mark and the offsets; kind is the document's scan kind.
    void PlaceQuickScan(const HDF::Scan& scan);
    void PlaceImageScan(const HDF::Scan& scan);
    void PadAndCutAScans(HDF::Scan& scan);
    void BuildVolumes(HDF::Scan& scan, const Vec3& spacing);
    void DeliverPending();
    // The chains' origins at the corners, without what SetOrigins lets
    // follow (the depth limits, the top view, the rulers and the layout).
    void PlaceVolumes(const Vec3& cornerX, const Vec3& cornerY);
    // Redoes, in one fixed order, what a change of the setting leaves to
    // redo, with one render for all of it.
    void RedoAfter(ProcessingSettings::Setting setting);
    // The open scan's user settings, null without a scan.
    const ScanUserSettings* OpenScanSettings() const;
};
