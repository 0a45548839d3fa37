#pragma once

#include <cstdint>
#include <memory>

namespace VKF {
class AVKF_Library;
class VKF_Dir;
class VKF_Node;
} // namespace VKF

namespace MIREL {

// Builds the empty document of a scan kind into a given directory, so that a
// reader of a legacy format only has to find the nodes and set their values,
// and the adapters find the layout of a file the device software wrote. The
// nodes come from the library's tag factory with their default values; each
// replaces a node of the same tag and leaves the other nodes alone.
//
// Neither the directory nor the library is owned. A builder is made for one
// Build call.
class RZDirBuilderGeneric {
public:
    RZDirBuilderGeneric(VKF::VKF_Dir* directory, VKF::AVKF_Library* library)
        : directory_(directory), library_(library) {}
    RZDirBuilderGeneric(const RZDirBuilderGeneric&) = delete;
    RZDirBuilderGeneric& operator=(const RZDirBuilderGeneric&) = delete;
    virtual ~RZDirBuilderGeneric() = default;

    virtual void Setup(VKF::VKF_Dir* directory, VKF::AVKF_Library* library);
    virtual void SetDirectory(VKF::VKF_Dir* directory) { directory_ = directory; }
    virtual void SetLibrary(VKF::AVKF_Library* library) { library_ = library; }
    // A directory given here becomes the target first. False without a
    // target or a library, and when a node could not be inserted; the nodes
    // inserted before stay.
    virtual bool Build(VKF::VKF_Dir* directory = nullptr);

protected:
    // The kind's nodes; the generic skeleton here.
    virtual void BuildSkeleton() { BuildGenericSkeleton(); }

    void BuildGenericSkeleton();
    // A block root: its scan type, the document tags and the header sub-file.
    void BuildBlockSkeleton(std::uint32_t scanType);
    // The generic skeleton with the scan type, the scanner model, the image
    // tags and the raw record of an image or a quick scan.
    void BuildImageSkeleton(std::uint32_t scanType, std::uint16_t scannerModel);
    void BuildQuickSkeleton(std::uint32_t scanType, std::uint16_t scannerModel);

private:
    bool Insert(VKF::VKF_Dir* directory, std::unique_ptr<VKF::VKF_Node> node);
    // A skeleton's node: one the library cannot make still counts as failed.
    void InsertRequired(std::uint32_t tagId);
    // A kind's node: one the library cannot make is left out; a value is set
    // only on a node that was made.
    void InsertOptional(std::uint32_t tagId);
    template <typename Tag, typename Value> void InsertOptional(Value value);
    // Tag 287 holding a new empty record of the scan kind.
    void InsertRawData(std::uint32_t kind);
    void InsertDocumentTags();
    // Slot 0 with the scan type 1024 and the five header texts; false when
    // the slot could not be set.
    bool BuildHeaderSubFile();

    VKF::VKF_Dir* directory_;
    VKF::AVKF_Library* library_;
    bool failed_ = false;
    bool aborted_ = false;
};

} // namespace MIREL
