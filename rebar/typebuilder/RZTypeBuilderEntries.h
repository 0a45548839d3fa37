#pragma once

#include "rebar/typebuilder/ARZTypeBuilderEntry.h"

#include <memory>

namespace MIREL {

// The builder entries of the six scan kinds that get a module set. Their
// module sets are spelled out in RZTypeBuilderEntries.cpp.

class RZTBWinImageScanClassic : public ARZTypeBuilderEntry {
public:
    using ARZTypeBuilderEntry::ARZTypeBuilderEntry;
    bool Build(bool preview) override;
};

class RZTBWinQuickScanClassic : public ARZTypeBuilderEntry {
public:
    using ARZTypeBuilderEntry::ARZTypeBuilderEntry;
    bool Build(bool preview) override;
};

class RZTBWinImageScan : public ARZTypeBuilderEntry {
public:
    using ARZTypeBuilderEntry::ARZTypeBuilderEntry;
    bool Build(bool preview) override;
};

class RZTBWinQuickScan : public ARZTypeBuilderEntry {
public:
    using ARZTypeBuilderEntry::ARZTypeBuilderEntry;
    bool Build(bool preview) override;
};

class RZTBWinBlockScan : public ARZTypeBuilderEntry {
public:
    using ARZTypeBuilderEntry::ARZTypeBuilderEntry;
    bool Build(bool preview) override;
};

class RZTBWinBlockScanTest : public ARZTypeBuilderEntry {
public:
    using ARZTypeBuilderEntry::ARZTypeBuilderEntry;
    bool Build(bool preview) override;
};

// A creator makes a new entry for a kernel, or null.
using TypeBuilderCreator = std::unique_ptr<ARZTypeBuilderEntry> (*)(AKernel* kernel);

template <typename Entry> std::unique_ptr<ARZTypeBuilderEntry> CreateEntryOf(AKernel* kernel) {
    return std::make_unique<Entry>(kernel);
}

} // namespace MIREL
