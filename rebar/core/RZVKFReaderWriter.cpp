#include "rebar/core/RZVKFReaderWriter.h"

#include "rebar/core/RZKernel.h"
#include "rebar/factory/VKF_Library.h"
#include "rebar/vkf/RZReaderVKF.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/RZWriterVKF.h"
#include "rebar/xml/RZWriterXML.h"

namespace MIREL {

namespace {

// Names of four characters or less ("b.rd") are refused before their
// extension is looked at.
constexpr std::size_t kShortestPath = 5;

std::unique_ptr<ARZReader> CreateReaderVKF(RZVKFDataHolder* holder, VKF::IReadingCancelProtocol* cancel,
                                           VKF::AVKF_Library* library) {
    return std::make_unique<RZReaderVKF>(holder, cancel, library);
}

template <typename Writer> std::unique_ptr<ARZWriter> CreateWriter(RZVKFDataHolder* holder) {
    return std::make_unique<Writer>(holder);
}

// The position of the extension's dot; npos when the file name has none (a
// dot in a folder name does not count).
std::size_t ExtensionDot(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) {
        return std::string::npos;
    }
    return dot;
}

// Upper-cased the same way whatever the process locale.
std::string UpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

} // namespace

RZVKFReaderWriter::RZVKFReaderWriter(AKernel* kernel)
    : ARZWinThreadModule(kernel, CPseudoWinThread::kReaderWriterThread) {
    readers_["VKF"] = CreateReaderVKF;
    for (const char* legacy : {"BAR", "BST", "SRD", "XRD", "RD"}) {
        readers_[legacy] = nullptr;
    }
    writers_["VKF"] = CreateWriter<RZWriterVKF>;
    writers_["XML"] = CreateWriter<RZWriterXML>;
}

RZVKFReaderWriter::~RZVKFReaderWriter() = default;

RZVKFDataHolder* RZVKFReaderWriter::DataHolder() const {
    const auto* kernel = dynamic_cast<const RZKernel*>(GetKernel());
    return kernel ? kernel->GetDataHolder() : nullptr;
}

void RZVKFReaderWriter::ResetDocument() {
    if (RZVKFDataHolder* holder = DataHolder()) {
        holder->ResetDirectory();
    }
}

bool RZVKFReaderWriter::Load(const char* path, bool infoOnly) {
    if (!path) {
        return false;
    }
    const std::string name(path);
    const std::size_t dot = ExtensionDot(name);
    if (name.size() < kShortestPath || dot == std::string::npos) {
        return false;
    }
    const auto entry = readers_.find(UpperCase(name.substr(dot + 1)));
    auto* kernel = dynamic_cast<RZKernel*>(GetKernel());
    if (entry == readers_.end() || !entry->second || !kernel || !kernel->GetDataHolder()) {
        return false;
    }
    VKF::AVKF_Library* library = kernel->GetLibrary();
    std::unique_ptr<VKF::VKF_Library> temporary;
    if (!library) {
        temporary = std::make_unique<VKF::VKF_Library>(kernel);
        library = temporary.get();
    }
    std::unique_ptr<ARZReader> reader = entry->second(kernel->GetDataHolder(), &mediator_, library);
    const bool ok = reader && reader->Load(name, infoOnly);
    if (!temporary) {
        lastLoadSucceeded_ = ok;
    }
    return ok;
}

int RZVKFReaderWriter::Run(void*) {
    const bool ok = Load(pendingPath_ ? pendingPath_->c_str() : nullptr, infoOnly_);
    SetFailed(!ok);
    lastLoadSucceeded_ = ok;
    if (!ok) {
        ResetDocument();
    }
    return ok ? -1 : 0;
}

void RZVKFReaderWriter::LoadDirect(const char* path, bool infoOnly) {
    pendingPath_ = path ? std::optional<std::string>(path) : std::nullopt;
    infoOnly_ = infoOnly;
    InitRun();
    Run(nullptr);
}

void RZVKFReaderWriter::StartLoad(const char* path, bool infoOnly) {
    pendingPath_ = path ? std::optional<std::string>(path) : std::nullopt;
    infoOnly_ = infoOnly;
    StartThread();
}

bool RZVKFReaderWriter::Save(const std::string& path) {
    std::size_t dot = ExtensionDot(path);
    if (!lastLoadSucceeded_ || path.size() < kShortestPath || dot == std::string::npos) {
        return false;
    }
    std::string target = path;
    auto entry = writers_.find(UpperCase(target.substr(dot + 1)));
    if (entry == writers_.end()) {
        // Unknown extensions are saved in the kernel's own format.
        target = target.substr(0, dot + 1) + GetDefaultExtension();
        entry = writers_.find(GetDefaultExtension());
        if (entry == writers_.end() || target.size() < kShortestPath) {
            return false;
        }
    }
    const auto* kernel = dynamic_cast<const RZKernel*>(GetKernel());
    if (!entry->second || !kernel || !kernel->GetDataHolder()) {
        return false;
    }
    std::unique_ptr<ARZWriter> writer = entry->second(kernel->GetDataHolder());
    return writer && writer->Write(target);
}

} // namespace MIREL
