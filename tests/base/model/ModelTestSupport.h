#pragma once

#include "base/model/Model.h"
#include "common/Log.h"
#include "common/LogWriter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ModelTest {

// A model whose renders and settings writes are counted instead of done; the
// order of everything the model and the views report lands in one journal.
class CountingModel : public Model {
public:
    explicit CountingModel(std::vector<std::string>* journal = nullptr) : journal_(journal) {}
    void Render() override {
        ++renders;
        RefreshViews();
    }
    void StoreSettingToJson(int changeType) override {
        stored.push_back(changeType);
        if (journal_ != nullptr)
            journal_->push_back("store " + std::to_string(changeType));
    }
    void PlaceCursor(double x, double y, double z) {
        cursorX_ = x;
        cursorY_ = y;
        cursorZ_ = z;
    }
    // The permittivity alone, without what its change redoes in the scene.
    void SetPermittivityField(float permittivity) { processing_.SetPermittivity(BothChains(), permittivity); }
    int renders = 0;
    std::vector<int> stored;

private:
    std::vector<std::string>* journal_;
};

class CountingView : public ModelBase::IView {
public:
    CountingView(std::string name, std::vector<std::string>* journal)
        : name_(std::move(name)), journal_(journal) {}
    void OnModelUpdated() override {
        ++updates;
        if (onUpdated)
            onUpdated();
    }
    void OnModelChanged(int changeType) override {
        changes.push_back(changeType);
        if (journal_ != nullptr)
            journal_->push_back(name_ + " " + std::to_string(changeType));
        if (onChanged)
            onChanged(changeType);
    }
    std::vector<int> changes;
    int updates = 0;
    std::function<void(int)> onChanged;
    std::function<void()> onUpdated;

private:
    std::string name_;
    std::vector<std::string>* journal_;
};

// Installs itself as the process-wide log writer for its lifetime and keeps
// every record.
class RecordingWriter : public Log::Writer {
public:
    struct Record {
        int level;
        std::string tag;
        std::string text;
    };
    static std::shared_ptr<RecordingWriter> Install() {
        Log::RegisterLevels();
        auto writer = std::make_shared<RecordingWriter>();
        Log::SetWriter(writer, false);
        return writer;
    }
    void Clear() override { records.clear(); }
    bool IsReady() const override { return true; }
    std::vector<Record> records;

protected:
    void Write(const Log::Msg& msg) override { records.push_back({msg.level.ToInt(), msg.tag, msg.text}); }
};

} // namespace ModelTest
