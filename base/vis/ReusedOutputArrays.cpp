#include "base/vis/ReusedOutputArrays.h"

#include <vtkAlgorithm.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
// Every array given out, each held here once. The chains of a process may run
// on threads of their own.
class Arrays {
public:
    static Arrays& Process() {
        static Arrays arrays;
        return arrays;
    }

    // Sets the output's scalars, the stage's last array preferred, and makes
    // them its last.
    void Give(vtkImageData* out, vtkInformation* outInfo, vtkWeakPointer<vtkDataArray>& last) {
        const int type = vtkImageData::GetScalarType(outInfo);
        const int components = vtkImageData::GetNumberOfScalarComponents(outInfo);
        const vtkIdType tuples = out->GetNumberOfPoints();
        // An array's memory holds its size in values; fewer tuples keep it.
        const vtkIdType values = tuples * components;
        // The output's own array counts as free: it is about to be replaced.
        vtkDataArray* current = out->GetPointData()->GetScalars();
        const auto fits = [&](vtkDataArray* array) {
            return array->GetReferenceCount() == (array == current ? 2 : 1) && array->GetDataType() == type &&
                   array->GetNumberOfComponents() == components && array->GetSize() >= values &&
                   array->GetSize() - values <= values / 8;
        };
        const std::lock_guard lock(mutex_);
        vtkDataArray* free = last && fits(last) ? last.GetPointer() : nullptr;
        if (!free) {
            const auto found =
                std::find_if(arrays_.begin(), arrays_.end(), [&](const auto& a) { return fits(a); });
            free = found == arrays_.end() ? nullptr : found->Get();
        }
        if (free) {
            free->SetNumberOfTuples(tuples);
            out->GetPointData()->SetScalars(free);
            free->Modified();
            last = free;
            return;
        }
        // None fits, so the free ones of the type asked for, all of another
        // size, would only keep their memory from the new one; the output's
        // own is free once replaced.
        const auto letGoOfFree = [&] {
            std::erase_if(arrays_, [&](const auto& a) {
                return a->GetReferenceCount() == 1 && a->GetDataType() == type &&
                       a->GetNumberOfComponents() == components;
            });
        };
        letGoOfFree();
        out->AllocateScalars(outInfo);
        letGoOfFree();
        ++made_;
        last = arrays_.emplace_back(out->GetPointData()->GetScalars());
    }

    std::uint64_t Made() {
        const std::lock_guard lock(mutex_);
        return made_;
    }

private:
    std::mutex mutex_;
    std::vector<vtkSmartPointer<vtkDataArray>> arrays_;
    std::uint64_t made_ = 0;
};
} // namespace

void ReusedOutputArrays::AllocateScalars(vtkImageData* out, vtkInformation* outInfo) {
    Arrays::Process().Give(out, outInfo, last_);
}

void ReusedOutputArrays::Forget(vtkAlgorithm* stage) {
    if (auto* keeper = dynamic_cast<Keeper*>(stage))
        keeper->GetReusedOutputArrays().Forget();
}

std::uint64_t ReusedOutputArrays::Made() { return Arrays::Process().Made(); }
