#pragma once

#include "rebar/adapters/RZXAImageScan.h"
#include "rebar/core/RZKernel.h"
#include "rebar/factory/VKF_Library.h"
#include "rebar/kernel/IKernelUserInterface.h"
#include "rebar/records/RecordFields.h"
#include "rebar/tags/XT_NumberTags.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/VKF_Dir.h"

#include <memory>
#include <string>
#include <vector>

// A kernel holding a document built by a directory builder, with the
// adapter of its kind, the processing document under test and the model;
// errors reported by the modules are kept.
namespace ProcessingTest {

class RecordingUserInterface : public MIREL::IKernelUserInterface {
public:
    void ReportError(const char* sender, const char* text) override {
        errors.push_back(std::string(sender) + ": " + text);
    }
    void ReportMessage(const char*, const char*) override {}
    void DocumentChanged() override { ++changes; }
    bool AskSaveModified() override { return false; }
    std::vector<std::string> errors;
    int changes = 0;
};

template <typename Builder, typename Adapter, typename Processing, typename Model> struct Document {
    Document() {
        kernel.CreateDefaultModules();
        kernel.SetUserInterface(&ui);
        Builder(kernel.GetDataHolder()->GetDirectory(), kernel.GetLibrary()).Build();
        kernel.SetAdapter(std::make_unique<Adapter>(&kernel), true);
        auto module = std::make_unique<Processing>(&kernel);
        processing = module.get();
        kernel.SetProcessingDocument(std::move(module), true);
        kernel.SetModel(std::make_unique<Model>(&kernel), true);
        kernel.ConnectModules();
        adapter = dynamic_cast<Adapter*>(kernel.GetAdapter());
    }
    ~Document() { kernel.SetUserInterface(nullptr); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    VKF::VKF_Dir* Root() { return kernel.GetDataHolder()->GetDirectory(); }
    // The corner code of the scan-origin tag (1-4), then everything
    // connected again as after a load.
    void SetCorner(std::uint16_t corner, VKF::VKF_Dir* directory = nullptr) {
        VKF::VKF_Dir* target = directory ? directory : Root();
        auto* tag = dynamic_cast<VKF::XT_SCANORIGIN*>(target->FindNode(VKF::XT_SCANORIGIN::kTagId));
        if (!tag) {
            auto node = std::make_unique<VKF::XT_SCANORIGIN>();
            tag = node.get();
            target->InsertNode(std::move(node), true);
        }
        tag->SetValue(corner);
        kernel.ConnectModules();
    }

    MIREL::RZKernel kernel;
    RecordingUserInterface ui;
    Processing* processing = nullptr;
    Adapter* adapter = nullptr;
};

} // namespace ProcessingTest
