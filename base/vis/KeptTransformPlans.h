#pragma once

#include <filesystem>
#include <string>

// The transform plans that earlier processes measured, kept in a file:
// measuring the processing chain's transforms for a scan's shapes costs more
// processor time than processing the scan, and the same shapes come back at
// every start. The record is taken in when the object is made and written
// back when it goes, if this process measured new plans meanwhile. A missing,
// unreadable or foreign file only means measuring again; the file is replaced
// whole, never left half-written.
class KeptTransformPlans {
public:
    explicit KeptTransformPlans(std::filesystem::path file);
    ~KeptTransformPlans();
    KeptTransformPlans(const KeptTransformPlans&) = delete;
    KeptTransformPlans& operator=(const KeptTransformPlans&) = delete;

    // The user's file: "fftwf-wisdom" in the cache folder ($XDG_CACHE_HOME/TPX,
    // else ~/.cache/TPX).
    static std::filesystem::path UserFile();

private:
    std::filesystem::path file_;
    // The record as it was taken in; empty when there was none.
    std::string taken_;
};
