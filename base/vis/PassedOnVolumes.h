#pragma once

#include <vtkWeakPointer.h>

#include <utility>
#include <vector>

class vtkAlgorithm;
class vtkObject;

// The stages of a chain and of its outputs, of which some pass a volume on
// unchanged (a clip of the whole extent, a skipped erode, a one-sample
// sum-up, a change of information). Those hold the volume of the stage that
// made it until they run again, so that the maker's next run would go into a
// second volume beside the first. They are out of date once the maker runs:
// when a stage starts a run, the others that hold its last volume let go of
// it, and each runs again when it is next asked for.
class PassedOnVolumes {
public:
    PassedOnVolumes() = default;
    ~PassedOnVolumes();
    PassedOnVolumes(const PassedOnVolumes&) = delete;
    PassedOnVolumes& operator=(const PassedOnVolumes&) = delete;

    // A stage added twice counts once.
    void Add(vtkAlgorithm* stage);
    // Lets go of the volume the stage made and of each stage's copy of it
    // passed on: it is out of date before the stage runs again.
    void Release(vtkAlgorithm* maker);

private:
    void Starting(vtkObject* caller, unsigned long, void*);

    std::vector<std::pair<vtkWeakPointer<vtkAlgorithm>, unsigned long>> stages_;
};
