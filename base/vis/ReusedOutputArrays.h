#pragma once

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkWeakPointer.h>

#include <cstdint>

class vtkAlgorithm;

// The scalar arrays of the stages' outputs, shared by every chain of the
// process. VTK reuses an output's array only while nothing else holds it,
// and a stage whose output is released once the next stage has read it
// would have the kernel map and zero a whole volume afresh at every run. An
// array let go of stays with the others, free; the next stage that asks for
// one of its type and about its size writes into it, a stage preferring the
// array it wrote last (the late re-runs write where they wrote before). So a
// run of both directions holds at once only the volumes it reads and writes
// and those kept for the views: the free arrays of one direction's run are
// the next one's. A run a little smaller (a later time zero leaves fewer
// samples per trace) writes into that memory as well.
class ReusedOutputArrays {
public:
    // Gives out (its extent already set) scalars of the type and components
    // outInfo asks for: the stage's last array when nothing else holds it and
    // its memory holds that many values and at most an eighth more, else
    // another free one so, else a new one, once the free ones of that type
    // (none fits) are let go of. The caller writes every value.
    void AllocateScalars(vtkImageData* out, vtkInformation* outInfo);
    // The stage's output it was given to is out of date: the stage no longer
    // prefers its last array.
    void Forget() { last_ = nullptr; }

    // A stage that keeps its output arrays so.
    class Keeper {
    public:
        virtual ReusedOutputArrays& GetReusedOutputArrays() = 0;

    protected:
        ~Keeper() = default;
    };
    // Forgets the last array of a stage that keeps one.
    static void Forget(vtkAlgorithm* stage);
    // How many arrays the stages of the process were given new: a run that
    // finds free arrays of its volumes' size makes none.
    static std::uint64_t Made();

private:
    vtkWeakPointer<vtkDataArray> last_;
};
