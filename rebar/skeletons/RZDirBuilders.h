#pragma once

#include "rebar/skeletons/RZDirBuilderGeneric.h"

namespace MIREL {

// The skeletons of the six scan kinds. The single scans add their kind's
// tags and an empty raw record to the generic skeleton; the block scans have
// a root of their own without raw data, whose nine sub-scans the readers
// build with the image builder of the same line.

// Kind 1, MT40 image scan.
class RZDirBuilderClassicImagescan : public RZDirBuilderGeneric {
public:
    using RZDirBuilderGeneric::RZDirBuilderGeneric;

protected:
    void BuildSkeleton() override { BuildImageSkeleton(1, 1); }
};

// Kind 2, MT40 quick scan.
class RZDirBuilderClassicQuickScan : public RZDirBuilderGeneric {
public:
    using RZDirBuilderGeneric::RZDirBuilderGeneric;

protected:
    void BuildSkeleton() override { BuildQuickSkeleton(2, 1); }
};

// Kind 7, MT40 block scan.
class RZDirBuilderClassicBlockScanTest : public RZDirBuilderGeneric {
public:
    using RZDirBuilderGeneric::RZDirBuilderGeneric;

protected:
    void BuildSkeleton() override { BuildBlockSkeleton(7); }
};

// Kind 4, MR50 image scan.
class RZDirBuilderImagescan : public RZDirBuilderGeneric {
public:
    using RZDirBuilderGeneric::RZDirBuilderGeneric;

protected:
    void BuildSkeleton() override { BuildImageSkeleton(4, 2); }
};

// Kind 5, MR50 quick scan.
class RZDirBuilderQuickScan : public RZDirBuilderGeneric {
public:
    using RZDirBuilderGeneric::RZDirBuilderGeneric;

protected:
    void BuildSkeleton() override { BuildQuickSkeleton(5, 2); }
};

// Kind 6, MR50 block scan.
class RZDirBuilderBlockScan : public RZDirBuilderGeneric {
public:
    using RZDirBuilderGeneric::RZDirBuilderGeneric;

protected:
    void BuildSkeleton() override { BuildBlockSkeleton(6); }
};

} // namespace MIREL
