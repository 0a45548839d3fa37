#include "base/vis/DisplayValuesFilter.h"

#include "ipp/Wrappers.h"
#include "src/Imaging/Logger.h"
#include "src/Imaging/ParallelFor.h"
#include "src/Imaging/vtkTPXSimpleImageToImageFilter.h"

#include <vtkDataObject.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkStreamingDemandDrivenPipeline.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

vtkStandardNewMacro(DisplayValuesFilter);

namespace {

bool IsEmpty(const int extent[6]) {
    return extent[1] < extent[0] || extent[3] < extent[2] || extent[5] < extent[4];
}

bool Contains(const int outer[6], const int inner[6]) {
    for (int axis = 0; axis < 3; ++axis)
        if (inner[2 * axis] < outer[2 * axis] || inner[2 * axis + 1] > outer[2 * axis + 1])
            return false;
    return true;
}

// The kept extent as rows of samples: row r is trace r % traces of B-scan
// r / traces, read from the input in place and written to the output in the
// output's own order.
class Rows {
public:
    Rows(vtkImageData* input, int kept[6], vtkImageData* output, bool exchangeYZ)
        : samples_(kept[1] - kept[0] + 1), traces_(kept[3] - kept[2] + 1), bscans_(kept[5] - kept[4] + 1),
          exchangeYZ_(exchangeYZ), first_(static_cast<const float*>(input->GetScalarPointerForExtent(kept))),
          out_(static_cast<unsigned short*>(output->GetScalarPointer())) {
        input->GetIncrements(increments_);
    }

    long long Count() const { return static_cast<long long>(traces_) * bscans_; }
    int Samples() const { return samples_; }
    const float* First() const { return first_; }
    const float* In(long long r) const {
        return first_ + (r % traces_) * increments_[1] + (r / traces_) * increments_[2];
    }
    unsigned short* Out(long long r) const {
        const long long row = exchangeYZ_ ? r / traces_ + static_cast<long long>(bscans_) * (r % traces_) : r;
        return out_ + row * samples_;
    }

private:
    int samples_;
    int traces_;
    int bscans_;
    bool exchangeYZ_;
    const float* first_;
    unsigned short* out_;
    vtkIdType increments_[3] = {};
};

// The rows in a few pieces per thread: the threads take the pieces as they
// finish theirs, so a thread that lost its core for a while holds up one
// small piece, not a thread's share.
constexpr int PiecesPerThread = 4;
int Pieces(const Rows& rows) {
    return static_cast<int>(std::min<long long>(rows.Count(), PiecesPerThread * omp_get_max_threads()));
}
long long RowsPerPiece(const Rows& rows) { return (rows.Count() + Pieces(rows) - 1) / Pieces(rows); }

// Runs body(piece, first row, end row) for each piece, the pieces spread
// over the threads.
template <typename Body> void ForEachPiece(const Rows& rows, Body&& body) {
    const long long perPiece = RowsPerPiece(rows);
    TPX::ParallelFor(Pieces(rows),
                     [&](int p) { body(p, p * perPiece, std::min(rows.Count(), (p + 1) * perPiece)); });
}

// The value range with the rule of one pass from the first value on: a NaN
// counts only as the very first value. Every piece's range starts from that
// value (a member of the volume anyway), so any order of the rows gives the
// same result; the rows' own leading NaNs are skipped.
void ValueRange(const Rows& rows, float& low, float& high) {
    low = high = *rows.First();
    std::vector<float> lows(static_cast<std::size_t>(Pieces(rows)), low);
    std::vector<float> highs(lows);
    ForEachPiece(rows, [&](int piece, long long first, long long end) {
        float pieceLow = lows[static_cast<std::size_t>(piece)];
        float pieceHigh = pieceLow;
        for (long long r = first; r < end; ++r) {
            const float* values = rows.In(r);
            int count = rows.Samples();
            while (count > 0 && std::isnan(*values)) {
                ++values;
                --count;
            }
            if (count == 0)
                continue;
            float rowLow = 0.0f;
            float rowHigh = 0.0f;
            IPP::ippsMinMax_32f(values, count, &rowLow, &rowHigh);
            pieceLow = std::min(pieceLow, rowLow);
            pieceHigh = std::max(pieceHigh, rowHigh);
        }
        lows[static_cast<std::size_t>(piece)] = pieceLow;
        highs[static_cast<std::size_t>(piece)] = pieceHigh;
    });
    for (std::size_t p = 0; p < lows.size(); ++p) {
        low = std::min(low, lows[p]);
        high = std::max(high, highs[p]);
    }
}

} // namespace

DisplayValuesFilter::DisplayValuesFilter() : listener_(this, scaling_.GetParams()) {}

DisplayValuesFilter::~DisplayValuesFilter() = default;

void DisplayValuesFilter::SetExchangeYZ(bool exchange) {
    if (exchange == exchangeYZ_)
        return;
    exchangeYZ_ = exchange;
    Modified();
}

void DisplayValuesFilter::ReadConfig() {
    try {
        scaling_.ParseParamsFromJsonConfig();
    } catch (const std::runtime_error&) {
        // The configuration reader has logged what it refused.
    }
}

int DisplayValuesFilter::RequestInformation(vtkInformation*, vtkInformationVector** inputVector,
                                            vtkInformationVector* outputVector) {
    vtkInformation* inInfo = inputVector[0]->GetInformationObject(0);
    vtkInformation* outInfo = outputVector->GetInformationObject(0);
    int whole[6];
    inInfo->Get(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT(), whole);
    double spacing[3] = {1.0, 1.0, 1.0};
    double origin[3] = {0.0, 0.0, 0.0};
    if (inInfo->Has(vtkDataObject::SPACING()))
        inInfo->Get(vtkDataObject::SPACING(), spacing);
    if (inInfo->Has(vtkDataObject::ORIGIN()))
        inInfo->Get(vtkDataObject::ORIGIN(), origin);
    if (exchangeYZ_) {
        std::swap(whole[2], whole[4]);
        std::swap(whole[3], whole[5]);
        std::swap(spacing[1], spacing[2]);
        std::swap(origin[1], origin[2]);
    }
    outInfo->Set(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT(), whole, 6);
    outInfo->Set(vtkDataObject::SPACING(), spacing, 3);
    outInfo->Set(vtkDataObject::ORIGIN(), origin, 3);
    vtkDataObject::SetPointDataActiveScalarInfo(outInfo, VTK_UNSIGNED_SHORT, 1);
    return 1;
}

int DisplayValuesFilter::RequestUpdateExtent(vtkInformation*, vtkInformationVector** inputVector,
                                             vtkInformationVector*) {
    // The value range is that of the whole kept extent, whatever part of the
    // output is asked for.
    vtkInformation* inInfo = inputVector[0]->GetInformationObject(0);
    inInfo->Set(vtkStreamingDemandDrivenPipeline::UPDATE_EXTENT(),
                inInfo->Get(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT()), 6);
    return 1;
}

int DisplayValuesFilter::RequestData(vtkInformation*, vtkInformationVector** inputVector,
                                     vtkInformationVector* outputVector) {
    vtkImageData* input = vtkImageData::GetData(inputVector[0]);
    vtkImageData* output = vtkImageData::GetData(outputVector);
    int kept[6];
    inputVector[0]->GetInformationObject(0)->Get(vtkStreamingDemandDrivenPipeline::UPDATE_EXTENT(), kept);
    if (IsEmpty(kept) || IsEmpty(input->GetExtent()))
        return 1;
    if (vtkTPXSimpleImageToImageFilter::useGlobalErrorFlag && vtkTPXSimpleImageToImageFilter::globalErrorFlag)
        return 0;
    if (input->GetScalarType() != VTK_FLOAT || input->GetNumberOfScalarComponents() != 1) {
        vtkErrorMacro(<< "Needs one float value per voxel, not " << input->GetNumberOfScalarComponents()
                      << " of " << input->GetScalarTypeAsString());
        return 0;
    }
    if (!Contains(input->GetExtent(), kept)) {
        vtkErrorMacro(<< "The input does not hold the kept extent");
        return 0;
    }
    if (vtkTPXSimpleImageToImageFilter::globalOptions.EnableLogging)
        TPX::Logger::GetInstance().LogText(("starting " + scaling_.GetLogPrefix() + "...\n").c_str());

    int extent[6];
    std::copy(kept, kept + 6, extent);
    if (exchangeYZ_) {
        std::swap(extent[2], extent[4]);
        std::swap(extent[3], extent[5]);
    }
    output->SetExtent(extent);
    // Every value is written below.
    outputs_.AllocateScalars(output, outputVector->GetInformationObject(0));
    const Rows rows(input, kept, output, exchangeYZ_);

    float low = 0.0f;
    float high = 0.0f;
    ValueRange(rows, low, high);
    const int samples = rows.Samples();
    if (high == low) {
        ForEachPiece(rows, [&](int, long long first, long long end) {
            for (long long r = first; r < end; ++r)
                std::fill_n(rows.Out(r), samples, static_cast<unsigned short>(0));
        });
        return 1;
    }
    // The normalization's float formula, then the truncating cast.
    const float max = GetParams().Max.Get();
    const float scale = (max - GetParams().Min.Get()) / (high - low);
    const float offset = max - high * scale;
    ForEachPiece(rows, [&](int, long long first, long long end) {
        for (long long r = first; r < end; ++r) {
            const float* in = rows.In(r);
            unsigned short* out = rows.Out(r);
            // Vectorized even where the compiler's cost model at this
            // optimization level would keep the loop scalar.
#pragma omp simd
            for (int s = 0; s < samples; ++s)
                out[s] = static_cast<unsigned short>(offset + scale * in[s]);
        }
    });
    return 1;
}
