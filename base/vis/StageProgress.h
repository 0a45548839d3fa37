#pragma once

class vtkAlgorithm;

// Lets a chain stage report under a step text ("Migration…") when it starts
// and on each of its VTK progress events, to the reporter of the thread that
// runs it. The text must outlive the stage.
void ReportStageProgress(vtkAlgorithm* stage, const char* step);
