/*
 * Keeps a list of value versions and lets overlapping edits share one draft. BeginTransaction
 * hands out a scoped holder of the working copy; its destructor calls Commit, which gathers the
 * masks and, for the last holder, passes the copy to CommitVersion, which tells the listeners. The
 * shared pointer's holder count tells the last edit from the others, so a further copy of that
 * pointer kept elsewhere holds the version back. Transactions keep a plain pointer to their
 * manager, which must outlive them.
 */
#pragma once

#include "common/ListenerRegistry.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

// A history of versions of a settings value. An edit works on one shared
// working copy inside a transaction; the last transaction that ends with a
// non-zero change mask turns the copy into a new version, when it differs
// from the current one. Not thread-safe: GUI thread only.

template <typename T> class TransactionManager {
public:
    // A scoped edit of the working copy; commits when it ends with a
    // non-zero change mask.
    class Transaction {
    public:
        Transaction(TransactionManager* manager, std::shared_ptr<T> copy, std::uint8_t mask)
            : manager_(manager), copy_(std::move(copy)), mask_(mask) {}
        // The moved-from edit loses its manager, so its destructor commits nothing; moving the
        // pointer also leaves the holder count that Commit reads unchanged.
        Transaction(Transaction&& other) noexcept
            : manager_(std::exchange(other.manager_, nullptr)), copy_(std::move(other.copy_)),
              mask_(std::exchange(other.mask_, 0)) {}
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        Transaction& operator=(Transaction&&) = delete;
        ~Transaction() {
            if (manager_ != nullptr && mask_ != 0)
                manager_->Commit(copy_, mask_);
            copy_.reset();
        }

        T& operator*() const { return *copy_; }
        T* operator->() const { return copy_.get(); }
        // By reference, so that Rollback can exchange the pointer this transaction holds.
        std::shared_ptr<T>& GetCopy() { return copy_; }
        void SetChangeMask(std::uint8_t mask) { mask_ = mask; }
        std::uint8_t GetChangeMask() const { return mask_; }

    private:
        TransactionManager* manager_;
        std::shared_ptr<T> copy_;
        std::uint8_t mask_;
    };

    TransactionManager() = default;
    TransactionManager(const TransactionManager&) = delete;
    TransactionManager& operator=(const TransactionManager&) = delete;

    virtual std::shared_ptr<T> GetWorkingCopy() = 0;
    virtual void Rollback(std::shared_ptr<T>& copy) = 0;
    virtual void Commit(std::shared_ptr<T>& copy, std::uint32_t mask) = 0;
    virtual ~TransactionManager() = default;

    Transaction BeginTransaction(std::uint8_t mask) { return Transaction(this, GetWorkingCopy(), mask); }
};

template <typename T> class MementoManager;

enum class MementoChange : std::int32_t { Committed = 0, Reset = 1 };

template <typename T> using MementoChangeEvent = cxxext::event<MementoManager<T>, MementoChange, const T*>;

template <typename T> class MementoChangeListener : public cxxext::listener<MementoChangeEvent<T>> {
public:
    virtual void OnMementoChanged(const MementoChangeEvent<T>& event) = 0;
};

template <typename T> class MementoManager : public TransactionManager<T> {
public:
    using Listener = MementoChangeListener<T>;

    // One default-made version exists from the start, so currentIndex_ is valid before any Reset;
    // T needs a default constructor for it.
    MementoManager() : versions_(1) { listeners_.set_default(&Listener::OnMementoChanged); }

    std::shared_ptr<T> GetWorkingCopy() override {
        if (!workingCopy_) {
            pendingMask_ = 0;
            workingCopy_ = std::make_shared<T>(versions_[currentIndex_]);
        }
        return workingCopy_;
    }

    // Hands the caller a fresh copy of the current version. Other open transactions still hold the
    // old one, which Commit then ignores because it is no longer the working copy.
    void Rollback(std::shared_ptr<T>& copy) override {
        if (!copy || copy != workingCopy_)
            return;
        pendingMask_ = 0;
        workingCopy_ = std::make_shared<T>(versions_[currentIndex_]);
        copy = workingCopy_;
    }

    // Only the last holder besides the history makes the version; the
    // pending mask is cleared by the next working copy.
    void Commit(std::shared_ptr<T>& copy, std::uint32_t mask) override {
        if (!copy || copy != workingCopy_)
            return;
        pendingMask_ |= mask;
        // Two holders are left when the last edit ends: workingCopy_ and the caller's copy. With
        // two edits open, the first to end sees 3 and only adds its mask.
        if (copy.use_count() <= 2) {
            // Let go before the listeners run, so that an edit begun by one of them starts from
            // the new version; copy keeps the value alive meanwhile.
            workingCopy_.reset();
            if (pendingMask_ != 0)
                CommitVersion(*copy);
        }
        copy.reset();
    }

    void CommitVersion(const T& settings) {
        versions_.resize(currentIndex_ + 1);
        // An edit that ended where it began adds no version and tells no one.
        if (settings == versions_[currentIndex_])
            return;
        versions_.push_back(settings);
        currentIndex_ = versions_.size() - 1;
        Notify(MementoChange::Committed);
    }

    // The history shrinks to this one version, and the listeners are told even if the value is the
    // same.
    void Reset(const T& settings) {
        versions_.assign(1, settings);
        currentIndex_ = 0;
        Notify(MementoChange::Reset);
    }

    T GetCurrentVersion() const { return versions_[currentIndex_]; }
    std::size_t GetVersionCount() const { return versions_.size(); }
    std::size_t GetCurrentIndex() const { return currentIndex_; }

    bool AddListener(Listener* listener) { return listeners_.add(listener); }
    bool RemoveListener(Listener* listener) { return listeners_.remove(listener); }

private:
    // The event points into versions_, whose elements Reset replaces, so a listener that needs the
    // value later must copy it.
    void Notify(MementoChange type) {
        const MementoChangeEvent<T> event(this, type, &versions_[currentIndex_]);
        listeners_.notify(&event);
    }

    std::shared_ptr<T> workingCopy_;
    std::uint32_t pendingMask_ = 0;
    std::deque<T> versions_;
    std::size_t currentIndex_ = 0;
    cxxext::registry<Listener> listeners_;
};
