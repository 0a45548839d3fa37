// Runs in a program built as the programs that run the chain are.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One direction's float volume of an image scan at the reader's caps: 40
// B-scans of 288 traces of 512 samples.
constexpr std::size_t kVolumeBytes = std::size_t{40} * 288 * 512 * sizeof(float);

TEST(HeapKeepsVolumes, AVolumeGivenBackIsTakenAgainWithoutNewPages) {
    void* first = std::malloc(kVolumeBytes);
    ASSERT_NE(first, nullptr);
    std::memset(first, 1, kVolumeBytes);
    // The block comes from the heap, not from a mapping of its own.
    EXPECT_EQ(mallinfo2().hblks, 0U);
    std::free(first);

    const long before = MinorFaults();
    void* next = std::malloc(kVolumeBytes);
    ASSERT_NE(next, nullptr);
    std::memset(next, 2, kVolumeBytes);
    const long pages = static_cast<long>(kVolumeBytes / static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    EXPECT_LT(MinorFaults() - before, pages / 20) << "of " << pages << " pages";
    std::free(next);
}

} // namespace
