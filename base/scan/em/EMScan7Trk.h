#pragma once

#include "base/scan/em/SensorEM.h"

#include <array>
#include <map>
#include <utility>
#include <vector>

namespace Sensing {

// The seven complex track values of one EM record, real part then imaginary
// part: S1 X, S1 Z, S2 X, S2 Z, S3 X, S3 Z, S4 X. The record's status and
// transition fields are not carried.
struct EMSample {
    enum Track { X1 = 0, Z1 = 1, X2 = 2, Z2 = 3, X3 = 4, Z3 = 5, X4 = 6 };
    static constexpr int ValueCount = 14;

    EMSample();
    explicit EMSample(const SensorEM& record);

    float Re(Track track) const { return values[2 * track]; }
    float Im(Track track) const { return values[2 * track + 1]; }

    std::array<float, ValueCount> values; // quiet NaN when default-constructed
};

// The EM data of one sweep.
struct EMPass {
    int orientation = 0; // 1: sweep of axis X, 2: sweep of axis Y
    int sweepIndex = 0;  // position in its axis's sweep list
    bool reversed = false;
    int offset = 0; // start offset in grid cells
    std::vector<EMSample> samples;
};

// Passes ordered by (orientation, sweep index): all X passes first.
using EMPassKey = std::pair<int, int>;
using EMPassMap = std::map<EMPassKey, EMPass>;

// Tag of the device's seven-track EM sensor.
struct TypeKD700EM7Trk {};

template <typename SensorType> class Scan {
public:
    virtual ~Scan() = default;

    const EMPassMap& GetPasses() const { return passes_; }
    void SetPasses(EMPassMap passes) { passes_ = std::move(passes); }

private:
    EMPassMap passes_;
};

// The EM scan of a scan document, with the grid kind and start corner that
// decide the size and orientation of the overlay.
class EMScan7Trk : public Scan<TypeKD700EM7Trk> {
public:
    enum Kind { KindNone = 0, KindImage4x4 = 1, KindImage8x8 = 2, KindQuick = 3 };
    static constexpr int StartPositionUnknown = 255;

    ~EMScan7Trk() override = default;

    // (width, height) in cells of 5 mm; 0 x 0 for an unknown kind.
    std::pair<int, int> GetGridSize() const;
    // Passes present, none of them empty, and a known kind.
    bool IsValid() const;

    int GetKind() const { return kind_; }
    int GetStartPosition() const { return startPosition_; }
    void SetKind(int kind) { kind_ = kind; }
    void SetStartPosition(int position) { startPosition_ = position; }

private:
    int kind_ = KindNone;
    int startPosition_ = 0;
};

} // namespace Sensing
