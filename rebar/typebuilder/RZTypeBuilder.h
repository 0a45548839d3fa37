#pragma once

#include "rebar/kernel/DocumentModules.h"
#include "rebar/typebuilder/RZTypeBuilderEntries.h"

#include <cstdint>
#include <map>

namespace MIREL {

// The kernel's type builder: installs the module set of the loaded
// document's scan kind. Kinds 0 to 10 are served by the built-in table
// (kinds 0, 3, 8, 9 and 10 have no set); larger kinds by the creators
// registered for them.
class RZTypeBuilder : public ARZTypeBuilder {
public:
    static constexpr std::uint16_t kNoScanType = 9999;
    static constexpr std::uint16_t kBuiltInKinds = 11;

    explicit RZTypeBuilder(AKernel* kernel = nullptr) : ARZTypeBuilder(kernel) {}

    const char* GetName() const override { return "RZTypeBuilder"; }
    void Reset() override { scanType_ = kNoScanType; }
    bool BuildForScanType(std::uint32_t scanType, bool preview) override;
    // Builds the set of the current kind; false without a kernel, without a
    // creator for the kind, or when the set is incomplete.
    virtual bool Build(bool preview);
    // False for a null creator; replaces an earlier one. Creators for the
    // built-in kinds are kept but never used.
    virtual bool RegisterBuilder(std::uint16_t scanType, TypeBuilderCreator creator);
    // False when none is registered under the kind.
    virtual bool UnregisterBuilder(std::uint16_t scanType);
    virtual void SetScanType(std::uint16_t scanType) { scanType_ = scanType; }
    virtual std::uint16_t GetScanType() const { return scanType_; }

private:
    TypeBuilderCreator FindCreator() const;

    std::uint16_t scanType_ = kNoScanType;
    std::map<std::uint16_t, TypeBuilderCreator> registered_;
};

} // namespace MIREL
