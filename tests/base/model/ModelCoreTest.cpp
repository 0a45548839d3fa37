/*
 * Checks a model on its own, without scan data: its default values, the life of the single shared
 * instance, rendering, and the passing of VTK's messages to the log. The ReplaceSceneObject tests
 * need no model; they follow an owning pointer and its actor's place in a renderer while the
 * object is created, replaced and removed.
 */
#include "tests/base/model/ModelTestSupport.h"

#include "base/model/ScanObjects.h"
#include "base/model/SceneObjectField.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/TopView.h"

#include <gtest/gtest.h>
#include <vtkImageActor.h>
#include <vtkMapper.h>
#include <vtkOutputWindow.h>
#include <vtkRenderer.h>

#include <cstdlib>

TEST(ModelCore, NewModelHoldsTheDefaults) {
    Model model;
    EXPECT_FLOAT_EQ(model.GetPermittivity(), 6.3f);
    EXPECT_EQ(model.GetMaxVisibleDepth(), 320.0);
    EXPECT_FALSE(model.HasScanData());
    EXPECT_FALSE(model.HasEMData());
    EXPECT_FALSE(model.GetCurrentScan());
    EXPECT_EQ(model.GetScanObjectsX()->GetCutPlane()->GetActor()->GetVisibility(), 0);
    EXPECT_EQ(model.GetScanObjectsY()->GetCutPlane()->GetActor()->GetVisibility(), 0);
    EXPECT_EQ(model.GetTopView()->GetVisibility(), 0);
    EXPECT_TRUE(model.GetUseDedicatedContrastOnRawCutplane());
    // depth offset = 6.3 x -1.42 + 39.8
    EXPECT_NEAR(model.GetDepthOffset(), 30.854, 1e-5);
}

TEST(ModelCore, GetInstanceMakesOneModel) {
    ModelBase* first = Model::GetInstance();
    EXPECT_EQ(Model::GetInstance(), first);
    // Deleted here so that this test does not leave its instance to the exit handlers of the test
    // program.
    Model::DeleteInstance();
}

// The program deletes the model before it exits; a test program may leave it
// to the exit handlers, which must not corrupt the heap on the way out.
TEST(ModelCore, InstanceLeftAtExitEndsCleanly) {
    // A fresh process, so the model is the first to reach the unit system.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the exit handlers and the destructors of static objects. Code 3 arrives only
    // if they finish; a crash on the way would end the process differently. The empty pattern
    // accepts whatever is printed to stderr.
    EXPECT_EXIT(
        {
            Model::GetInstance();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(ModelCore, RenderWithoutDataDoesNothing) {
    Model model;
    ModelTest::CountingView view("v", nullptr);
    model.AddView(&view);
    model.Render();
    // The view is registered, but without a scan Render stops before it updates any view.
    EXPECT_EQ(view.updates, 0);
}

TEST(ReplaceSceneObject, ImageActorsKeepTheirOpacity) {
    auto renderer = vtkSmartPointer<vtkRenderer>::New();
    std::unique_ptr<CutPlane2D> field;
    ReplaceSceneObject(field, renderer, std::make_unique<CutPlane2D>('z'));
    EXPECT_DOUBLE_EQ(field->GetActor()->GetOpacity(), 0.8) << "a first object gets the default";
    // ReplaceSceneObject takes the old actor out of the renderer but does not add the new one, so
    // the test adds the first itself. After the second call the renderer is therefore empty, and
    // adding the new actor is left to the caller.
    renderer->AddActor(field->GetActor());
    field->GetActor()->SetOpacity(0.3);
    ReplaceSceneObject(field, renderer, std::make_unique<CutPlane2D>('x'));
    EXPECT_DOUBLE_EQ(field->GetActor()->GetOpacity(), 0.3) << "a replacement keeps the old opacity";
    EXPECT_EQ(renderer->GetViewProps()->GetNumberOfItems(), 0) << "the old actor left the renderer";
    RemoveSceneObject(field, renderer);
    EXPECT_FALSE(field);
}

TEST(ReplaceSceneObject, DefaultConeHasTheLargeSizes) {
    std::unique_ptr<Cone> field;
    // Without a replacement argument the function builds a default object itself, and it accepts a
    // null renderer.
    ReplaceSceneObject(field, nullptr);
    ASSERT_TRUE(field);
    // The bounds come from the geometry, so the cone has to be built before they are read.
    field->Update();
    double bounds[6];
    field->GetActor()->GetMapper()->GetBounds(bounds);
    EXPECT_NEAR(bounds[1] - bounds[0], 400.0, 1e-9); // the cone's height lies along x
}

TEST(ModelCore, VtkTextBecomesLogRecords) {
    auto writer = ModelTest::RecordingWriter::Install();
    Model model;
    // Drops whatever was logged while the model was constructed, so that exactly the two messages
    // below are counted. The model must exist before they are sent, as it is what routes VTK's
    // output window to the log.
    writer->records.clear();
    vtkOutputWindow::GetInstance()->DisplayErrorText("an error");
    vtkOutputWindow::GetInstance()->DisplayDebugText("a debug line");
    ASSERT_EQ(writer->records.size(), 2u);
    EXPECT_EQ(writer->records[0].level, 4);
    EXPECT_EQ(writer->records[0].tag, "VtkOut");
    EXPECT_EQ(writer->records[0].text, "an error");
    EXPECT_EQ(writer->records[1].level, 1);
    EXPECT_EQ(writer->records[1].tag, "VtkOut");
    // The writer is set for the whole process, so it is reset before later tests log anything.
    Log::ResetWriter();
}
