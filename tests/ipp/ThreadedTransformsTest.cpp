#include "ipp/Array.h"
#include "ipp/Transforms.h"
#include "ipp/Wrappers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 4;

float Signal(int thread, int i) {
    return std::sin(0.37f * static_cast<float>(i * (thread + 1))) + 0.1f * thread;
}

// A forward and an inverse transform divided by N give the input back.
bool RoundTripsDft(int thread, int n) {
    const IPP::DFTSpec spec(n, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast);
    IPP::Array<Ipp32fc> input(n);
    IPP::Array<Ipp32fc> spectrum(n);
    IPP::Array<Ipp32fc> output(n);
    for (int i = 0; i < n; ++i) {
        input[i] = Ipp32fc{Signal(thread, i), -Signal(thread, i + 3)};
    }
    IPP::ippsDFTFwd_CToC_32fc(input.GetData(), spectrum.GetData(), spec);
    IPP::ippsDFTInv_CToC_32fc(spectrum.GetData(), output.GetData(), spec);
    for (int i = 0; i < n; ++i) {
        if (std::fabs(output[i].re - input[i].re) > 1e-4f || std::fabs(output[i].im - input[i].im) > 1e-4f) {
            return false;
        }
    }
    return true;
}

bool RoundTripsFft2D(int thread, int orderX, int orderY) {
    const IPP::FFTSpec2D spec(orderX, orderY, IPP_FFT_DIV_INV_BY_N, ippAlgHintAccurate);
    const int count = spec.GetWidth() * spec.GetHeight();
    const int step = spec.GetWidth() * static_cast<int>(sizeof(Ipp32fc));
    IPP::Array<Ipp32fc> data(count);
    for (int i = 0; i < count; ++i) {
        data[i] = Ipp32fc{Signal(thread, i), 0.0f};
    }
    IPP::ippiFFTFwd_CToC_32fc_C1IR(data.GetData(), step, spec);
    IPP::ippiFFTInv_CToC_32fc_C1IR(data.GetData(), step, spec);
    for (int i = 0; i < count; ++i) {
        if (std::fabs(data[i].re - Signal(thread, i)) > 1e-4f || std::fabs(data[i].im) > 1e-4f) {
            return false;
        }
    }
    return true;
}

// The analytic signal's real part is the trace itself.
bool KeepsTraceInAnalyticSignal(int thread, const IPP::HilbertSpec& spec) {
    const int n = spec.GetLength();
    IPP::Array<float> trace(n);
    IPP::Array<Ipp32fc> analytic(n);
    for (int i = 0; i < n; ++i) {
        trace[i] = Signal(thread, i);
    }
    analytic.Hilbert(trace, spec);
    for (int i = 0; i < n; ++i) {
        if (std::fabs(analytic[i].re - trace[i]) > 1e-4f) {
            return false;
        }
    }
    return true;
}

bool RoundTripsRealFft2D(int thread, int orderX, int orderY) {
    const IPP::RealFFTSpec2D spec(orderX, orderY, ippAlgHintAccurate);
    const int count = spec.GetWidth() * spec.GetHeight();
    IPP::Array<float> image(count);
    IPP::Array<Ipp32fc> spectrum(spec.GetSpectrumWidth() * spec.GetHeight());
    for (int i = 0; i < count; ++i) {
        image[i] = Signal(thread, i);
    }
    IPP::ippiFFTFwd_RToHalf_32f(image.GetData(), spectrum.GetData(), spec);
    IPP::ippiFFTInv_HalfToR_32f(spectrum.GetData(), image.GetData(), spec);
    for (int i = 0; i < count; ++i) {
        if (std::fabs(image[i] / static_cast<float>(count) - Signal(thread, i)) > 1e-4f) {
            return false;
        }
    }
    return true;
}

// Traces of the thread's own signal and their envelopes.
struct EnvelopeCase {
    static constexpr int kTraces = 5;
    EnvelopeCase(int thread, int length) : traces(kTraces * length), envelopes(kTraces * length) {
        for (std::size_t i = 0; i < traces.size(); ++i) {
            traces[i] = Signal(thread, static_cast<int>(i));
        }
    }
    void Run(const IPP::HilbertSpec& spec) {
        const int n = spec.GetLength();
        IPP::HilbertEnvelopes(traces.data(), n, envelopes.data(), n, kTraces, spec);
    }
    std::vector<float> traces;
    std::vector<float> envelopes;
};

TEST(ThreadedTransforms, ManyThreadsPlanAndTransformAtOnce) {
    // Made on this thread and shared, as a parallel loop shares its plan.
    const IPP::HilbertSpec shared(300, ippAlgHintFast);
    std::latch start(kThreads);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                // Some sizes are planned by several threads at once, others by one.
                const bool ok = RoundTripsDft(t, 40 + round) && RoundTripsDft(t, 17 * (t + 1) + round) &&
                                RoundTripsFft2D(t, 3 + t % 3, 2 + round % 2) &&
                                KeepsTraceInAnalyticSignal(t, shared) &&
                                RoundTripsRealFft2D(t, 1 + t % 4, round % 3);
                if (!ok) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

TEST(ThreadedTransforms, SharedEnvelopeSpecsGiveTheSerialResult) {
    // 511 = 7 * 73 runs through the padded convolution, 300 through plans of its own length.
    for (const int n : {511, 300}) {
        SCOPED_TRACE(n);
        const IPP::HilbertSpec shared(n, ippAlgHintFast);
        std::vector<EnvelopeCase> serial;
        std::vector<EnvelopeCase> parallel;
        for (int t = 0; t < kThreads; ++t) {
            serial.emplace_back(t, n);
            serial.back().Run(shared);
            parallel.emplace_back(t, n);
        }
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int round = 0; round < kRounds; ++round) {
                    parallel[static_cast<std::size_t>(t)].Run(shared);
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(parallel[static_cast<std::size_t>(t)].envelopes,
                      serial[static_cast<std::size_t>(t)].envelopes)
                << "thread " << t;
        }
    }
}

// Each thread switches between trace lengths, so its kept transform is
// replaced while the other threads plan and use theirs.
TEST(ThreadedTransforms, AutoCorrelationsGiveTheSerialResult) {
    const std::vector<int> lengths = {300, 450, 300, 1001};
    auto correlate = [&](int thread, int length) {
        std::vector<float> trace(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i)
            trace[static_cast<std::size_t>(i)] = Signal(thread, i);
        std::vector<float> lags(trace.size());
        IPP::ippsAutoCorr_32f(trace.data(), length, lags.data(), length, 0);
        return lags;
    };
    std::vector<std::vector<std::vector<float>>> serial(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (const int length : lengths)
            serial[static_cast<std::size_t>(t)].push_back(correlate(t, length));

    std::vector<std::vector<std::vector<float>>> parallel(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (const int length : lengths)
                parallel[static_cast<std::size_t>(t)].push_back(correlate(t, length));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(parallel[static_cast<std::size_t>(t)], serial[static_cast<std::size_t>(t)])
            << "thread " << t;
}

} // namespace
