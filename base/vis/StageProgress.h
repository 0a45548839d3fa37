#pragma once

class vtkAlgorithm;

// Lets a chain stage report under a step text ("Migration…") when it starts
// and on each of its VTK progress events, to the reporter of the thread that
// runs it. The text must outlive the stage. When that reporter asks the work
// to stop, the stage's abort flag is set there, and what the stage and the
// algorithms after it leave of that run is made anew by the next update.
void ReportStageProgress(vtkAlgorithm* stage, const char* step);
