#pragma once

class vtkLookupTable;

// Colours for the processed display range 0 .. 65535: one vtkLookupTable,
// always ranged on that scale, that the colour-mapping stages read. Each
// colour map is a subclass that only fills the table.
class LookupTable {
public:
    LookupTable();
    LookupTable(const LookupTable&) = delete;
    LookupTable& operator=(const LookupTable&) = delete;
    virtual ~LookupTable();

    // Narrows the range symmetrically around the middle of the scale; 100
    // shows the full scale.
    void SetContrast(signed char contrast);
    int GetContrast() const;
    void SetRangeMaxPercent(signed char percent);
    void SetRangeMinPercent(signed char percent);
    int GetRangeMaxPercent() const;
    int GetRangeMinPercent() const;

    // Sizes the table to (n - 1) * step + 1 entries and interpolates linearly
    // between the n control points, which land on every step-th entry.
    void Build(const float red[], const float green[], const float blue[], int n, float step);

    vtkLookupTable* table = nullptr;
};

// The colour maps by the model's scheme number 0 .. 8.
class JetLUT : public LookupTable {
public:
    JetLUT();
};
class GreyLUT : public LookupTable {
public:
    GreyLUT();
};
class CopperLUT : public LookupTable {
public:
    CopperLUT();
};
class Gssi3LUT : public LookupTable {
public:
    Gssi3LUT();
};
class InvGreyLUT : public LookupTable {
public:
    InvGreyLUT();
};
class HotLUT : public LookupTable {
public:
    HotLUT();
};
class HsvLUT : public LookupTable {
public:
    HsvLUT();
};
class PinkLUT : public LookupTable {
public:
    PinkLUT();
};
class BoneLUT : public LookupTable {
public:
    BoneLUT();
};

// Four translucent grey levels for the scanned-area coverage.
class ScanCoverageLUT : public LookupTable {
public:
    ScanCoverageLUT();
};
