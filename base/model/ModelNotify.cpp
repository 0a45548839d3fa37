/*
 * Collects change notifications and render requests while guards are open, then hands them to the
 * views and renderer once the outermost guard closes. Changes and renders have separate depth
 * counters and pending state, shared under one mutex. That mutex is released before a view or the
 * renderer is called, so those callbacks can call back into the model. Each begin needs its
 * matching end, which the guard classes provide through their lifetime.
 */
#include "base/model/ModelBase.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {
// Marks the calling thread as the one delivering notifications or a render,
// for as long as the scope lasts; the state's lock is held only while the
// mark changes.
class DeliveryScope {
public:
    DeliveryScope(std::thread::id& mark, std::unique_lock<std::mutex>& lock) : mark_(mark), lock_(lock) {
        mark_ = std::this_thread::get_id();
        lock_.unlock();
    }
    ~DeliveryScope() {
        lock_.lock();
        mark_ = std::thread::id();
    }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

private:
    std::thread::id& mark_;
    std::unique_lock<std::mutex>& lock_;
};
} // namespace

// Returns an unowned lock when the calling thread is itself delivering, so callers must test
// owns_lock() before touching the shared state. Begin and end calls made inside a delivery
// therefore both leave the depth alone and stay balanced.
std::unique_lock<std::mutex> ModelBase::BatchingState::TryLock() {
    std::unique_lock<std::mutex> lock(mutex);
    if (deliveringThread == std::this_thread::get_id())
        lock.unlock();
    return lock;
}

ModelBase::ChangesGuard::ChangesGuard(ModelBase* model) : model_(model) { model_->BeginChanges(); }
ModelBase::ChangesGuard::~ChangesGuard() { model_->EndChanges(); }
ModelBase::RenderBatchGuard::RenderBatchGuard(ModelBase* model) : model_(model) {
    model_->BeginRenderBatch();
}
ModelBase::RenderBatchGuard::~RenderBatchGuard() { model_->EndRenderBatch(); }

void ModelBase::AddView(IView* view) { views_.insert(view); }

void ModelBase::RemoveView(IView* view) { views_.erase(view); }

// A change made from within a delivery is not queued: it reaches the views at once, nested in the
// running one.
void ModelBase::NotifyChange(int changeType) {
    {
        auto lock = batching_.TryLock();
        if (lock.owns_lock() && batching_.changeDepth != 0) {
            batching_.pendingChanges.insert(changeType);
            return;
        }
    }
    NotifyViewsChanged(changeType);
}

void ModelBase::NotifyViewsChanged(int changeType) {
    // A view may leave (and die) while another is told; walk a copy and skip
    // the ones that left meanwhile.
    const std::vector<IView*> snapshot(views_.begin(), views_.end());
    for (IView* view : snapshot)
        if (views_.count(view) != 0)
            view->OnModelChanged(changeType);
    StoreSettingToJson(changeType);
}

void ModelBase::RefreshViews() {
    const std::vector<IView*> snapshot(views_.begin(), views_.end());
    for (IView* view : snapshot)
        if (views_.count(view) != 0)
            view->OnModelUpdated();
}

void ModelBase::BeginChanges() {
    auto lock = batching_.TryLock();
    if (lock.owns_lock())
        ++batching_.changeDepth;
}

void ModelBase::EndChanges() {
    {
        auto lock = batching_.TryLock();
        if (lock.owns_lock())
            --batching_.changeDepth;
    }
    FlushChanges();
}

void ModelBase::FlushChanges() {
    auto lock = batching_.TryLock();
    if (!lock.owns_lock() || batching_.changeDepth != 0)
        return;
    std::set<std::int32_t> pending;
    // Emptying the set under the lock lets other threads queue new changes during delivery. Being
    // a set, it tells a type queued three times just once, and types go out in ascending order,
    // not in the order they were made.
    pending.swap(batching_.pendingChanges);
    if (pending.empty())
        return;
    // Declared after lock, so it is destroyed first: it retakes the mutex and clears the mark
    // before lock finally releases it.
    DeliveryScope delivering(batching_.deliveringThread, lock);
    if (pending.count(All) != 0) {
        NotifyViewsChanged(All);
        return;
    }
    for (const std::int32_t type : pending)
        NotifyViewsChanged(type);
}

void ModelBase::BeginRenderBatch() {
    auto lock = batching_.TryLock();
    if (lock.owns_lock())
        ++batching_.renderDepth;
}

void ModelBase::EndRenderBatch() {
    bool render = false;
    bool topView = false;
    {
        auto lock = batching_.TryLock();
        if (!lock.owns_lock())
            return;
        // With two nested batches the depth goes 2, 1, 0, and only the last step takes the pending
        // work; three requests by then still give one render.
        if (--batching_.renderDepth == 0) {
            render = batching_.pendingRenders != 0;
            batching_.pendingRenders = 0;
            topView = std::exchange(batching_.topViewDue, false);
        }
    }
    // The batch's changes have all been made: the top view is built once from
    // their outcome, before the render that shows it.
    if (topView)
        BuildTopView();
    if (render)
        Render();
}

void ModelBase::RequestRender() {
    auto lock = batching_.TryLock();
    if (!lock.owns_lock())
        return;
    if (batching_.renderDepth != 0) {
        ++batching_.pendingRenders;
        return;
    }
    DeliveryScope delivering(batching_.deliveringThread, lock);
    Render();
}

void ModelBase::ReportCursorPosition() {
    char line[160];
    // Output beyond 159 characters is cut, and the text stays terminated.
    std::snprintf(line, sizeof line, "Cursor Position [mm]  -  X: %.0lf, Y: %.0lf, Depth: %.0lf", cursorX_,
                  cursorY_, cursorZ_);
    Log(line);
    NotifyChange(CursorPosition);
}
