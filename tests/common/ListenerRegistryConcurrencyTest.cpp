#include "common/ListenerRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Run under ThreadSanitizer as well: any data race there fails the test.

namespace {

using Event = cxxext::event<void, int, int>;

class Counter : public cxxext::listener<Event> {
public:
    virtual void OnEvent(const Event& e) = 0;
};

class CountingListener : public Counter {
public:
    // Written under the registry's lock, read after the threads are joined.
    long received = 0;
    void OnEvent(const Event&) override { ++received; }
};

} // namespace

TEST(ListenerRegistryConcurrency, NotificationRacesWithAddAndRemove) {
    constexpr int kNotifiers = 4;
    constexpr int kMutators = 4;
    constexpr int kNotificationsPerThread = 2000;
    constexpr int kMutationsPerThread = 500;

    cxxext::registry<Counter> registry;
    registry.set_default(&Counter::OnEvent);
    CountingListener permanent;
    registry.add(&permanent);

    std::vector<std::thread> threads;
    for (int n = 0; n < kNotifiers; ++n) {
        threads.emplace_back([&registry] {
            const Event e(nullptr, 0, 0);
            for (int i = 0; i < kNotificationsPerThread; ++i)
                registry.notify(&e);
        });
    }
    for (int m = 0; m < kMutators; ++m) {
        threads.emplace_back([&registry] {
            CountingListener kept;
            for (int i = 0; i < kMutationsPerThread; ++i) {
                // A listener called from another thread is removed before it is
                // torn down; its destructor then has nothing left to detach.
                auto transient = std::make_unique<CountingListener>();
                EXPECT_TRUE(registry.add(transient.get()));
                registry.add(&kept);
                EXPECT_TRUE(registry.remove(transient.get()));
                transient.reset();
                if (i % 3 == 0)
                    registry.remove(&kept);
            }
            registry.remove(&kept);
        });
    }
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(permanent.received, long{kNotifiers} * kNotificationsPerThread);
    // Only the permanent listener is left.
    const Event e(nullptr, 0, 0);
    registry.notify(&e);
    EXPECT_EQ(permanent.received, long{kNotifiers} * kNotificationsPerThread + 1);
}

// One listener sits in two registries that are changed on different threads,
// while other listeners registered in both are destroyed without being
// removed: each registry keeps its own lock, so the listener's set of
// registries needs a lock of its own.
TEST(ListenerRegistryConcurrency, ListenerSharedByTwoRegistries) {
    constexpr int kRounds = 2000;

    cxxext::registry<Counter> first;
    cxxext::registry<Counter> second;
    first.set_default(&Counter::OnEvent);
    second.set_default(&Counter::OnEvent);
    CountingListener shared;

    const auto toggle = [&shared](cxxext::registry<Counter>& registry) {
        for (int i = 0; i < kRounds; ++i) {
            EXPECT_TRUE(registry.add(&shared));
            EXPECT_TRUE(registry.remove(&shared));
        }
    };
    const auto churn = [&first, &second] {
        for (int i = 0; i < kRounds; ++i) {
            CountingListener transient;
            first.add(&transient);
            second.add(&transient);
            // Its destructor detaches it from both.
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(toggle, std::ref(first));
    threads.emplace_back(toggle, std::ref(second));
    threads.emplace_back(churn);
    threads.emplace_back(churn);
    for (std::thread& t : threads)
        t.join();

    // Nothing destroyed is left behind, and the shared listener can join both
    // registries again.
    EXPECT_TRUE(first.add(&shared));
    EXPECT_TRUE(second.add(&shared));
    const Event e(nullptr, 0, 0);
    first.notify(&e);
    second.notify(&e);
    EXPECT_EQ(shared.received, 2);
}
