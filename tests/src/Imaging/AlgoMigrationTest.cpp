#include "PointDiffractor.h"

#include "src/Imaging/AlgoFkMigration.h"
#include "src/Imaging/AlgoGazdagMigration.h"
#include "src/Imaging/AlgoKirchhoffMigration.h"
#include "src/Imaging/CalcError.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

using TPX::Exception::CalcError;

// Also puts the sample time and trace distance back, which some cases change.
class Migration : public TpxStateTest {
protected:
    void TearDown() override {
        TPX::AlgoBase::GetGlobalSettings() = saved_;
        TpxStateTest::TearDown();
    }

private:
    TPX::AlgoGlobalSettings saved_ = TPX::AlgoBase::GetGlobalSettings();
};

struct CountingListener : TPX::AlgoParamBase::Listener {
    void OnParameterChanged() override { ++calls; }
    int calls = 0;
};

template <typename A> A WithRecord(int timeZero, float permittivity) {
    A algo;
    algo.GetParams().TimeZero.Set(timeZero);
    algo.GetParams().Permittivity.Set(permittivity);
    return algo;
}

TPX::AlgoGazdagMigration Gazdag(bool useFFT, bool useTaper, int timeZero = 0, float permittivity = 6.0f) {
    TPX::AlgoGazdagMigration algo;
    algo.Setup(TPX::AlgoParamGazdagMigration(true, 1, timeZero, permittivity, "", useFFT, useTaper));
    return algo;
}

// A volume of a sine over samples and traces, different in every B-scan.
Volume Pattern(int samples, int traces, int bscans) {
    Volume v(samples, traces, bscans);
    for (int b = 0; b < bscans; ++b)
        for (int t = 0; t < traces; ++t)
            for (int j = 0; j < samples; ++j)
                v.At(j, t, b) = 100.0f * std::sin(0.37f * j + 0.11f * t * (b + 1)) + 3.0f * b;
    return v;
}

// Assignment stores every value and notifies once per value, the Gazdag
// record's two own values included; a setter notifies only a change.
TEST(MigrationRecords, SetupNotifiesOncePerValue) {
    TPX::AlgoFkMigration fk;
    CountingListener fkListener;
    fk.GetParams().listeners.insert(&fkListener);
    const TPX::AlgoParamFkMigration same = fk.GetParams();
    fk.Setup(same);
    EXPECT_EQ(fkListener.calls, 3);
    fk.GetParams().Permittivity.Set(6.0f);
    EXPECT_EQ(fkListener.calls, 3);
    fk.GetParams().TimeZero.Set(4);
    EXPECT_EQ(fkListener.calls, 4);

    TPX::AlgoGazdagMigration gazdag;
    CountingListener gazdagListener;
    gazdag.GetParams().listeners.insert(&gazdagListener);
    TPX::AlgoParamGazdagMigration changed = gazdag.GetParams();
    changed.UseFFT.Set(true);
    gazdag.Setup(changed);
    EXPECT_EQ(gazdagListener.calls, 5);
    EXPECT_TRUE(gazdag.GetParams().UseFFT.Get());
}

// One output-size rule for the three migrations.
TEST(MigrationSize, OutputStartsAtTimeZeroWithEveryTraceValid) {
    struct Case {
        const char* behaviour;
        int samples;
        int timeZero;
        int expected;
    } cases[] = {
        {"time zero 0 keeps every sample", 300, 0, 300},
        {"the default time zero drops the first sample", 300, 1, 299},
        {"a later time zero drops the samples above it", 300, 40, 260},
        {"a time zero at the end leaves no sample, never a negative count", 300, 300, 0},
        {"a time zero beyond the end leaves no sample", 300, 400, 0},
        {"a negative time zero adds no sample", 300, -5, 300},
    };
    TPX::ImageProps in(300, 40, 10);
    in.bscanInfo[2] = {5, 20};
    for (const Case& c : cases) {
        in.numSamples = c.samples;
        const std::unique_ptr<TPX::AlgoBase> algos[] = {
            std::make_unique<TPX::AlgoFkMigration>(WithRecord<TPX::AlgoFkMigration>(c.timeZero, 6.0f)),
            std::make_unique<TPX::AlgoKirchhoffMigration>(
                WithRecord<TPX::AlgoKirchhoffMigration>(c.timeZero, 6.0f)),
            std::make_unique<TPX::AlgoGazdagMigration>(
                WithRecord<TPX::AlgoGazdagMigration>(c.timeZero, 6.0f)),
        };
        for (const auto& algo : algos)
            EXPECT_EQ(algo->GetAdjustedImageDimensions(in), TPX::ImageProps(c.expected, 40, 10))
                << c.behaviour;
    }
}

// Runs that the velocity, spacing or time zero make meaningless are refused
// before anything is written.
TEST_F(Migration, RefusedRunsLeaveTheOutputUntouched) {
    struct Case {
        const char* behaviour;
        int timeZero;
        float permittivity;
        float dt;
        float dx;
        int code;
        const char* message;
    } cases[] = {
        {"permittivity 0", 0, 0.0f, 5e-11f, 0.005f, -10, "TPX::Exception::permittivitySmallerEqualZero"},
        {"negative permittivity", 0, -2.0f, 5e-11f, 0.005f, -10,
         "TPX::Exception::permittivitySmallerEqualZero"},
        {"sample time 0", 0, 6.0f, 0.0f, 0.005f, -9, "TPX::Exception::valueSmallerEqualZero"},
        {"trace distance 0", 0, 6.0f, 5e-11f, 0.0f, -9, "TPX::Exception::valueSmallerEqualZero"},
        {"negative time zero", -1, 6.0f, 5e-11f, 0.005f, -8, "TPX::Exception::valueSmallerZero"},
        {"time zero at the last sample + 1", 32, 6.0f, 5e-11f, 0.005f, -12, "TPX::Exception::valueToBig"},
        {"time zero beyond the trace", 50, 6.0f, 5e-11f, 0.005f, -12, "TPX::Exception::valueToBig"},
    };
    const Volume in = Pattern(32, 8, 5);
    for (const Case& c : cases) {
        TPX::AlgoBase::GetGlobalSettings() = {c.dt, c.dx};
        const std::unique_ptr<TPX::AlgoBase> algos[] = {
            std::make_unique<TPX::AlgoFkMigration>(
                WithRecord<TPX::AlgoFkMigration>(c.timeZero, c.permittivity)),
            std::make_unique<TPX::AlgoKirchhoffMigration>(
                WithRecord<TPX::AlgoKirchhoffMigration>(c.timeZero, c.permittivity)),
            std::make_unique<TPX::AlgoGazdagMigration>(Gazdag(false, false, c.timeZero, c.permittivity)),
            std::make_unique<TPX::AlgoGazdagMigration>(Gazdag(true, false, c.timeZero, c.permittivity)),
        };
        for (const auto& algo : algos) {
            std::vector<float> out(static_cast<std::size_t>(in.props.NumValues()), -999.0f);
            try {
                algo->Execute(in.data.data(), in.props, out.data(), in.props);
                ADD_FAILURE() << c.behaviour << ": no error";
            } catch (const CalcError& e) {
                EXPECT_EQ(e.code, c.code) << c.behaviour;
                EXPECT_EQ(e.message, c.message) << c.behaviour;
            }
            EXPECT_EQ(out, std::vector<float>(out.size(), -999.0f)) << c.behaviour;
        }
    }
}

TEST_F(Migration, FailuresInsideTheRun) {
    struct Case {
        const char* behaviour;
        std::function<void()> run;
        int code;
        const char* message;
    } cases[] = {
        {"Kirchhoff: a B-scan count that fits no channel group",
         [] { RunAlgo(WithRecord<TPX::AlgoKirchhoffMigration>(0, 6.0f), Pattern(16, 4, 6)); }, -11,
         "TPX::Exception::unexpectedBscanCount"},
        {"Kirchhoff: two samples are too few for the velocity series",
         [] { RunAlgo(WithRecord<TPX::AlgoKirchhoffMigration>(0, 6.0f), Pattern(2, 4, 5)); }, 99,
         "IPP::Array::RootMeanSquare - too short"},
        {"Gazdag DFT: two output samples are too few for the velocity series",
         [] { RunAlgo(Gazdag(false, false, 1), Pattern(3, 4, 5)); }, 99,
         "IPP::Array::RootMeanSquare - too short"},
        {"Gazdag FFT: two output samples are too few for the velocity series",
         [] { RunAlgo(Gazdag(true, false, 0), Pattern(2, 4, 5)); }, 99,
         "IPP::Array::RootMeanSquare - too short"},
        {"F-K: a transform beyond the largest size",
         [] {
             ASSERT_TRUE(
                 TPX::AlgoBase::SetConfigString(R"({"FkMigration": {"DepthSpectrumSizeExtension": 40}})"));
             RunAlgo(WithRecord<TPX::AlgoFkMigration>(0, 6.0f), Pattern(16, 4, 5));
         },
         99, "IPP::Exception::ippiFFTInitAlloc_C_32fc"},
    };
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.behaviour << ": no error";
        } catch (const CalcError& e) {
            EXPECT_EQ(e.code, c.code) << c.behaviour;
            EXPECT_EQ(e.message, c.message) << c.behaviour;
        }
    }
}

TEST_F(Migration, KirchhoffZeroesTheOutputBeforeAGroupError) {
    const Volume in = Pattern(16, 4, 6);
    std::vector<float> out(static_cast<std::size_t>(in.props.NumValues()), -999.0f);
    EXPECT_THROW(WithRecord<TPX::AlgoKirchhoffMigration>(0, 6.0f).Execute(in.data.data(), in.props,
                                                                          out.data(), in.props),
                 CalcError);
    EXPECT_EQ(out, std::vector<float>(out.size(), 0.0f));
}

// Volumes too small for a spectrum or without traces give a finite output
// of the right size, never a crash or NaN.
TEST_F(Migration, DegenerateVolumesGiveFiniteOutput) {
    struct Case {
        const char* behaviour;
        std::function<Volume()> run;
        int samples;
    } cases[] = {
        {"F-K, one sample",
         [] { return RunAlgo(WithRecord<TPX::AlgoFkMigration>(0, 6.0f), Pattern(1, 4, 5)); }, 1},
        {"F-K, two samples",
         [] { return RunAlgo(WithRecord<TPX::AlgoFkMigration>(1, 6.0f), Pattern(2, 4, 5)); }, 1},
        {"F-K, no traces",
         [] { return RunAlgo(WithRecord<TPX::AlgoFkMigration>(1, 6.0f), Pattern(16, 0, 5)); }, 15},
        {"F-K, one trace",
         [] { return RunAlgo(WithRecord<TPX::AlgoFkMigration>(1, 6.0f), Pattern(16, 1, 5)); }, 15},
        {"Kirchhoff, no traces",
         [] { return RunAlgo(WithRecord<TPX::AlgoKirchhoffMigration>(1, 6.0f), Pattern(16, 0, 5)); }, 15},
        {"Gazdag FFT, no traces", [] { return RunAlgo(Gazdag(true, false, 1), Pattern(16, 0, 5)); }, 15},
        {"Gazdag FFT, one trace", [] { return RunAlgo(Gazdag(true, false, 1), Pattern(16, 1, 5)); }, 15},
        {"Gazdag DFT, one trace", [] { return RunAlgo(Gazdag(false, true, 1), Pattern(16, 1, 5)); }, 15},
    };
    for (const Case& c : cases) {
        const Volume out = c.run();
        EXPECT_EQ(out.props.numSamples, c.samples) << c.behaviour;
        for (const float value : out.data)
            ASSERT_TRUE(std::isfinite(value)) << c.behaviour;
    }
}

// A sample time from a damaged scan file (far below a picosecond or far
// above a second) puts the F-K frequency bins out of every range; the cut-off
// bin is still kept inside the spectrum and the output stays finite. A sample
// time that is not a number is refused as one that is not positive.
TEST_F(Migration, ExtremeSampleTimesGiveFiniteFkOutput) {
    for (const float seconds : {1e-42f, 1e-30f, 1e30f}) {
        TPX::AlgoBase::GetGlobalSettings() = {seconds, 0.005f};
        const Volume out = RunAlgo(WithRecord<TPX::AlgoFkMigration>(1, 6.0f), Pattern(16, 4, 5));
        EXPECT_EQ(out.props.numSamples, 15) << seconds;
        for (const float value : out.data)
            ASSERT_TRUE(std::isfinite(value)) << seconds;
    }
    TPX::AlgoBase::GetGlobalSettings() = {std::numeric_limits<float>::quiet_NaN(), 0.005f};
    try {
        RunAlgo(WithRecord<TPX::AlgoFkMigration>(1, 6.0f), Pattern(16, 4, 5));
        ADD_FAILURE() << "a NaN sample time was used";
    } catch (const CalcError& e) {
        EXPECT_EQ(e.message, "TPX::Exception::valueSmallerEqualZero");
    }
}

// Each B-scan is migrated by one thread from data that the threads share
// read-only, so the result cannot depend on the number of threads.
TEST_F(Migration, ThreadedRunsGiveTheSerialResult) {
    PointDiffractor diffractor;
    diffractor.bscans = 10;
    diffractor.samples = 96;
    const Volume in = diffractor.Make();
    const std::unique_ptr<TPX::AlgoBase> algos[] = {
        std::make_unique<TPX::AlgoFkMigration>(WithRecord<TPX::AlgoFkMigration>(1, 6.0f)),
        std::make_unique<TPX::AlgoKirchhoffMigration>(WithRecord<TPX::AlgoKirchhoffMigration>(1, 6.0f)),
        std::make_unique<TPX::AlgoGazdagMigration>(Gazdag(false, true, 1)),
        std::make_unique<TPX::AlgoGazdagMigration>(Gazdag(true, false, 1)),
    };
    const int saved = omp_get_max_threads();
    for (std::size_t i = 0; i < std::size(algos); ++i) {
        omp_set_num_threads(1);
        const Volume serial = RunAlgo(*algos[i], in);
        omp_set_num_threads(4);
        const Volume threaded = RunAlgo(*algos[i], in);
        EXPECT_EQ(threaded.data, serial.data) << "migration " << i;
    }
    omp_set_num_threads(saved);
}

} // namespace
