#pragma once

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkSmartPointer.h>

class vtkAlgorithm;

// The scalar array of a filter's last output. VTK reuses an output's array
// only while nothing else holds it, and would have the kernel map and zero a
// whole volume afresh for a run after one that something downstream still
// holds. The kept array takes every run that finds it held by nothing else
// (the stages that pass it on let go of it first: PassedOnVolumes); a run
// a little smaller (a later time zero leaves fewer samples per trace) writes
// into its memory as well. An output that the pipeline releases once it was
// read keeps nothing.
class ReusedOutputArrays {
public:
    // Gives out (its extent already set) scalars of the type and components
    // outInfo asks for: the kept array when nothing else holds it and its
    // memory holds that many values and at most an eighth more, or a new one
    // that is kept from then on. The caller writes every value.
    void AllocateScalars(vtkImageData* out, vtkInformation* outInfo);
    // Lets go of the kept array once the output it was given to is out of
    // date: held on, it would stay beside the volumes of the run that makes
    // the next one. The next run takes a new array.
    void Forget() { kept_ = nullptr; }

    // A stage that keeps its output arrays so.
    class Keeper {
    public:
        virtual ReusedOutputArrays& GetReusedOutputArrays() = 0;

    protected:
        ~Keeper() = default;
    };
    // Forgets the kept array of a stage that keeps one.
    static void Forget(vtkAlgorithm* stage);

private:
    vtkSmartPointer<vtkDataArray> kept_;
};
