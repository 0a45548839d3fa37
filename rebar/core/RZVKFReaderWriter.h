#pragma once

#include "rebar/kernel/ARZWinThreadModule.h"
#include "rebar/vkf/IReadingCancelProtocol.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace VKF {
class AVKF_Library;
}

namespace MIREL {

class ARZReader;
class ARZWriter;
class RZVKFDataHolder;

// Loads the kernel's document from a file and saves it, choosing the reader
// or writer by the file's extension (compared upper-cased). A load run as a
// pseudo thread posts Done or Failed to the kernel; a failed load empties
// the document. Nothing can be saved before a load succeeded.
class RZVKFReaderWriter : public ARZWinThreadModule {
public:
    using ReaderCreator = std::unique_ptr<ARZReader> (*)(RZVKFDataHolder*, VKF::IReadingCancelProtocol*,
                                                         VKF::AVKF_Library*);
    using WriterCreator = std::unique_ptr<ARZWriter> (*)(RZVKFDataHolder*);

    explicit RZVKFReaderWriter(AKernel* kernel);
    ~RZVKFReaderWriter() override;

    const char* GetName() const override { return "ReaderWriter"; }
    void Reset() override {}
    virtual void ResetDocument();
    virtual const char* GetDefaultExtension() const { return "VKF"; }
    // A null path fails.
    virtual bool Load(const char* path, bool infoOnly);
    // Runs the load at once and posts nothing.
    virtual void LoadDirect(const char* path, bool infoOnly);
    virtual void StartLoad(const char* path, bool infoOnly);
    virtual void Stop() {}
    virtual bool Save(const std::string& path);

    // The kernel installs the readers of the older formats here when it makes
    // its default modules; a null creator makes that extension fail to load.
    void SetReader(const std::string& extension, ReaderCreator creator) { readers_[extension] = creator; }
    void SetWriter(const std::string& extension, WriterCreator creator) { writers_[extension] = creator; }
    bool HasLastLoadSucceeded() const { return lastLoadSucceeded_; }

    int Run(void* argument) override;

private:
    // Answers the readers' question whether to stop.
    class RCPMediator : public VKF::IReadingCancelProtocol {
    public:
        explicit RCPMediator(RZVKFReaderWriter* owner) : owner_(owner) {}
        bool IsCancelled() override { return owner_ && owner_->IsStopRequested(); }

    private:
        RZVKFReaderWriter* owner_;
    };

    RZVKFDataHolder* DataHolder() const;

    RCPMediator mediator_{this};
    std::map<std::string, ReaderCreator> readers_;
    std::map<std::string, WriterCreator> writers_;
    std::optional<std::string> pendingPath_;
    bool infoOnly_ = false;
    bool lastLoadSucceeded_ = false;
};

} // namespace MIREL
