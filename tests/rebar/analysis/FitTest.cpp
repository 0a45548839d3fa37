/*
 * Checks the numerical pieces beneath the bar fit separately: vector and linear algebra helpers,
 * the signal model, the Levenberg-Marquardt solver and the choice of bars to remove. Channel0
 * supplies real table matrices, MakeModel combines them with a ModelCase and a smooth artificial
 * signal, and the solver then works on the resulting RZAnaAnsatz and leaves its borders and stride
 * in it. The parameter vector q holds scaled offsets from the start values p0, so q = 0 stands for
 * p0 itself. The pruning tests need no model, just lists of amplitude, width and position.
 */
#include "rebar/analysis/RZAnaAnsatz.h"
#include "rebar/analysis/RZAnaBarPruning.h"
#include "rebar/analysis/RZAnaLevenbergMarquardt.h"
#include "rebar/analysis/RZAnaLinearAlgebra.h"
#include "rebar/analysis/RZAnaVector.h"
#include "rebar/analysis/RZAnalysisData.h"
#include "rebar/analysis/RZAnalysisModuleMR50.h"

#include "AnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

using namespace MIREL;

// Failures are signalled by values, not exceptions, so callers have to compare against these
// sentinels. maxAbs differs from its neighbours: it gives DBL_MIN, the smallest positive normal
// double, and not DBL_MAX.
TEST(RZAnaVectorTest, EmptyAndMismatchedInputGiveTheSentinels) {
    const RZAnaVector<float> noFloats;
    const RZAnaVector<double> none, two{1.0, 2.0}, three{1.0, 2.0, 3.0};
    EXPECT_EQ(noFloats.sum(), FLT_MAX);
    EXPECT_EQ(none.minimum(), DBL_MAX);
    EXPECT_EQ(none.maximum(), DBL_MAX);
    EXPECT_EQ(none.maxAbs(), DBL_MIN);
    EXPECT_EQ(two.dot(three), DBL_MAX);
    const RZAnaVector<double> product = two.times(three);
    // A length mismatch yields one element, not an empty vector, so testing for empty() would miss
    // it.
    ASSERT_EQ(product.size(), 1u);
    EXPECT_EQ(product[0], DBL_MAX);
    EXPECT_EQ((two - three).size(), 1u);
    // Unsorted input of even length: the middle values 2 and 3 average to 2.5.
    EXPECT_EQ(RZAnaVector<double>({4.0, 1.0, 3.0, 2.0}).median(), 2.5);
    EXPECT_EQ(three.median(), 2.0);
}

// The second row is twice the first, so the right-hand side decides whether the system can be
// solved.
TEST(SolveFullPivotTest, StatusesOfSingularAndWrongSystems) {
    RZAnaMatrix<double> singular(2, 2);
    singular[0][0] = 1;
    singular[0][1] = 2;
    singular[1][0] = 2;
    singular[1][1] = 4;
    RZAnaVector<double> x;
    ASSERT_EQ(SolveFullPivot(singular, RZAnaVector<double>{1.0, 2.0}, x), kSolved);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_EQ(x[0], 0.0) << "the free unknown stays 0";
    // The largest element, 4, is the first pivot and gives x[1] = 2 / 4 = 0.5. What remains of the
    // other row is 0 = 0, which leaves x[0] free.
    EXPECT_DOUBLE_EQ(x[1], 0.5);
    // Now x[1] would be 0.75 and the first row would need 1 = 1.5, a contradiction.
    EXPECT_EQ(SolveFullPivot(singular, RZAnaVector<double>{1.0, 3.0}, x), kInconsistent);
    // The two-element solution of the previous call is gone: a failed solve replaces x with a
    // single element.
    EXPECT_EQ(x.size(), 1u);
    EXPECT_EQ(SolveFullPivot(singular, RZAnaVector<double>{1.0}, x), kWrongSizes);
    EXPECT_EQ(x.size(), 1u);
}

// The knowledge-base matrices of channel 0 of the built-in base.
struct Channel0 {
    // The body runs after every member is built, including those declared further down. Since line
    // and data come before module, they are also destroyed after it, and the pointers handed over
    // here stay valid throughout. The flat signal does not matter; setAnalysisData is called to
    // load the tables.
    Channel0() {
        data.samples = line.data();
        data.sampleCount = static_cast<std::uint16_t>(line.size());
        module.setAnalysisData(&data);
    }
    // Refers to a matrix inside the module's scan, so this object has to outlive its use.
    const RZAnaMatrix<float>& a() const { return module.getSingleScan()->matrixA; }
    const RZAnaMatrix<float>& b() const { return module.getSingleScan()->matrixB; }
    std::vector<std::uint16_t> line = std::vector<std::uint16_t>(100, 20000);
    RZAnalysisData data;
    RZAnalysisModuleMR50 module;
};

struct ModelCase {
    const char* name;
    int mode;
    std::vector<std::uint8_t> codes;
    // Start values in a fixed layout: two shared entries (0 if no bar shares), then the bars, then
    // the background. A bar of code 254 takes three entries (amplitude, width, position), a known
    // one two and a shared one just its position. The background takes three entries in mode 0 and
    // two in mode 1. For codes {3, 254} in mode 0 that is 2 + 2 + 3 + 3 = 10.
    std::vector<double> p0;
};

RZAnaAnsatz MakeModel(const Channel0& kb, const ModelCase& c, std::uint32_t n = 200) {
    RZAnaVector<double> x(n), signal(n), derivative(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        x[i] = i;
        // The derivative below belongs to this signal: 50 * 0.05 = 2.5 times the cosine. Change
        // both together.
        signal[i] = 100.0 + std::sin(i * 0.05) * 50.0;
        derivative[i] = std::cos(i * 0.05) * 2.5;
    }
    RZAnaVector<double> p0(c.p0.data(), static_cast<std::uint32_t>(c.p0.size())), scales(p0.size());
    for (std::uint32_t i = 0; i < scales.size(); ++i)
        scales[i] = 1.0 + 0.5 * i;
    const RZAnaVector<std::uint8_t> codes(c.codes.data(), static_cast<std::uint32_t>(c.codes.size()));
    return RZAnaAnsatz(1, x, signal, derivative, p0, scales, codes, c.mode, kb.a(), kb.b(), nullptr);
}

TEST(RZAnaAnsatzTest, JacobianEqualsCentralDifferences) {
    const Channel0 kb;
    // The drift entry of mode 0 is held at 0: its running sum is taken as
    // given by the Jacobian.
    const ModelCase cases[] = {
        {"own, mode 0", 0, {254}, {0, 0, 300, 60, 90, 5, 0.01, 0}},
        {"own, mode 1", 1, {254, 254}, {0, 0, 300, 60, 90, 120, 55, 140, 5, 0.3}},
        {"shared, mode 0", 0, {252, 252}, {220, 64, 80, 150, 2, 0.02, 0}},
        {"shared, mode 1", 1, {252, 252}, {220, 64, 80, 150, 2, 0.4}},
        {"known, mode 0", 0, {3, 254}, {0, 0, 61, 90, 200, 70, 150, 1, 0.01, 0}},
        {"known, mode 1", 1, {3}, {0, 0, 61, 100, 1, 0.2}},
    };
    for (const ModelCase& c : cases) {
        RZAnaAnsatz model = MakeModel(kb, c);
        RZAnaVector<double> q(static_cast<std::uint32_t>(c.p0.size()));
        // A point away from q = 0, with offsets 0, 0.01 and 0.02 in turn, so the scaling of the
        // parameters takes part in the comparison.
        for (std::uint32_t i = 0; i < q.size(); ++i)
            q[i] = 0.01 * (i % 3);
        if (c.mode == 0)
            q[q.size() - 1] = 0.0;
        // The returned residual is dropped; the call brings the model to q before its Jacobian is
        // taken. The shifted evaluations further down come after that for the same reason.
        model.evaluate(q);
        const RZAnaMatrix<double> j = model.jacobian(q);
        for (std::uint32_t column = 0; column < q.size(); ++column) {
            const double h = 1e-5;
            RZAnaVector<double> up = q, down = q;
            up[column] += h;
            down[column] -= h;
            const RZAnaVector<double> ru = model.evaluate(up), rd = model.evaluate(down);
            // Errors are measured against the largest slope of the column, since columns differ
            // widely in size. The floor of 1e-8 prevents 0 / 0 in a column without influence, such
            // as an unused shared entry.
            double largest = 1e-8, error = 0.0;
            for (std::uint32_t k = 0; k < ru.size(); ++k) {
                const double numeric = (ru[k] - rd[k]) / (2 * h);
                largest = std::max(largest, std::fabs(numeric));
                error = std::max(error, std::fabs(numeric - j[k][column]));
            }
            EXPECT_LE(error / largest, 1e-6) << c.name << ", entry " << column;
        }
    }
}

TEST(RZAnaLevenbergMarquardtTest, BordersAndStrideFollowTheLength) {
    const Channel0 kb;
    const ModelCase c{"", 1, {254}, {0, 0, 300, 60, 90, 0, 0}};
    struct Case {
        std::uint32_t n, first, last, stride;
    };
    // 15 samples are left out at either end: 240 - 1 - 15 = 224 and 200 - 1 - 15 = 184. The longer
    // line uses every second sample.
    for (const Case& want : {Case{240, 15, 224, 2}, Case{200, 15, 184, 1}}) {
        RZAnaAnsatz model = MakeModel(kb, c, want.n);
        RZAnaLevenbergMarquardt(model, 1e-4, 1e-4, 2.2204e-16, 0.001, 100, nullptr).Solve();
        EXPECT_EQ(model.getFirst(), want.first);
        EXPECT_EQ(model.getLast(), want.last);
        EXPECT_EQ(model.getStride(), want.stride) << want.n << " samples";
    }
}

TEST(RZAnaLevenbergMarquardtTest, EmptyDataFailsWithItsMessage) {
    const Channel0 kb;
    RZAnaAnsatz model = MakeModel(kb, {"", 1, {254}, {0, 0, 300, 60, 90, 0, 0}}, 0);
    AnalysisTest::RecordingUserInterface ui;
    RZAnaLevenbergMarquardt solver(model, 1e-4, 1e-4, 2.2204e-16, 0.001, 100, &ui);
    solver.Solve();
    EXPECT_EQ(solver.getStatus(), RZAnaLevenbergMarquardt::kFailed);
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"RZAnaLevenbergMarquardt: Length of Data Vector is Zero!"});
}

TEST(RZAnaLevenbergMarquardtTest, StepRules) {
    const Channel0 kb;
    RZAnaAnsatz model = MakeModel(kb, {"", 1, {254}, {0, 0, 300, 60, 90, 0, 0}});
    RZAnaLevenbergMarquardt solver(model, 1e-4, 1e-4, 2.2204e-16, 0.001, 100, nullptr);
    const RZAnaVector<double> q(7);
    const double widthScale = model.getScales()[3], amplitudeScale = model.getScales()[2];

    RZAnaVector<double> reflect(7);
    // The scale of entry 3 is 1 + 0.5 * 3 = 2.5, so the step is -26. Mirroring -5 to 5 shortens it
    // to -22, and 60 - 22 * 2.5 = 5.
    reflect[3] = -65.0 / widthScale; // width 60 would go to -5
    solver.constrainStep(reflect, q, 1);
    EXPECT_NEAR(60.0 + reflect[3] * widthScale, 5.0, 1e-9);

    RZAnaVector<double> early(7);
    early[2] = (8000.0 - 300.0) / amplitudeScale;
    // Copied before the first call, because constrainStep changes the step in place.
    RZAnaVector<double> late = early;
    solver.constrainStep(early, q, 5);
    EXPECT_EQ(early[2], (8000.0 - 300.0) / amplitudeScale) << "the limits hold only after 9 iterations";
    EXPECT_EQ(solver.getCutBacks()[0], 0u);
    solver.constrainStep(late, q, 12);
    // With q at 0, returning to the start value means a step of 0. The cut-back is counted for the
    // bar, and pruning later reads such a count.
    EXPECT_EQ(late[2], 0.0) << "back to its start value";
    EXPECT_EQ(solver.getCutBacks()[0], 1u);

    RZAnaVector<double> runaway(7);
    // Would move the bar from 90 to -610, far before the line; at iteration 51 this ends the fit
    // with a status.
    runaway[4] = -700.0 / model.getScales()[4];
    EXPECT_EQ(solver.constrainStep(runaway, q, 51), RZAnaLevenbergMarquardt::kRunawayOrNoConvergence);
}

TEST(RZAnaLevenbergMarquardtTest, DampingAndAcceptance) {
    // The second argument rates the last step: at 0.75 the damping is quartered, at 0.5 it stays,
    // at 0.2 it grows fourfold. 2.0 would become 8 but stops at 4.
    EXPECT_EQ(RZAnaLevenbergMarquardt::nextDamping(0.1, 0.75), 0.025);
    EXPECT_EQ(RZAnaLevenbergMarquardt::nextDamping(0.1, 0.5), 0.1);
    EXPECT_EQ(RZAnaLevenbergMarquardt::nextDamping(0.1, 0.2), 0.4);
    EXPECT_EQ(RZAnaLevenbergMarquardt::nextDamping(2.0, 0.2), 4.0) << "capped";
    const Channel0 kb;
    RZAnaAnsatz model = MakeModel(kb, {"", 1, {254}, {0, 0, 300, 60, 90, 0, 0}});
    const RZAnaLevenbergMarquardt solver(model, 1e-4, 1e-4, 2.2204e-16, 0.001, 100, nullptr);
    // The limit passed to the constructor, 0.001, is itself refused; a gain has to exceed it.
    EXPECT_FALSE(solver.accepts(0.001));
    EXPECT_TRUE(solver.accepts(0.0011));
}

TEST(RZAnaBarPruningTest, ClosestPair) {
    struct Case {
        const char* name;
        double apart, weak, strong;
        // Index of the bar to drop, or -1 to keep both. The second and third cases each alter one
        // condition of the first, ratio or distance, and either is enough to keep the pair.
        int removed;
    };
    const Case cases[] = {
        {"150 times stronger, 10 apart", 10, 1, 150, 0},
        {"50 times stronger", 10, 1, 50, -1},
        {"20 apart", 20, 1, 150, -1},
    };
    for (const Case& c : cases) {
        const std::vector<RZAnaFittedBar> bars = {{c.weak, 60, 100}, {c.strong, 60, 100 + c.apart}};
        EXPECT_EQ(RZAnaBarPruning::ClosestPair(bars, 400), c.removed) << c.name;
    }
    const std::vector<RZAnaFittedBar> outside = {{5, 60, 405}, {3, 60, 410}};
    // Here 5 to 3 is far from a hundredfold ratio; lying past sample 400 together is what costs
    // the weaker bar its place.
    EXPECT_EQ(RZAnaBarPruning::ClosestPair(outside, 400), 1) << "both after the end: the weaker";
}

TEST(RZAnaBarPruningTest, OrderOfTheRules) {
    const std::vector<RZAnaFittedBar> bars = {{100, 60, 100}, {7000, 60, 200}, {100, 25, 460}};
    // Bar 1 with amplitude 7000 would qualify as well, but Select names one bar per call and the
    // bar 60 samples past the end has priority. The next list moves that bar inside, and the
    // choice falls on bar 1.
    EXPECT_EQ(RZAnaBarPruning::Select(bars, 400, 50, 20), 2) << "far outside comes first";
    const std::vector<RZAnaFittedBar> inside = {{100, 60, 100}, {7000, 60, 200}, {100, 25, 300}};
    EXPECT_EQ(RZAnaBarPruning::Select(inside, 400, 50, 20), 1) << "then the largest amplitude";
    const std::vector<RZAnaFittedBar> weak = {{100, 60, 100}, {1, 40, 300}};
    EXPECT_EQ(RZAnaBarPruning::Select(weak, 400, 50, 20), 1) << "then a strength under the channel threshold";
    std::vector<RZAnaFittedBar> cutBack = {{100, 60, 100}, {100, 60, 300}};
    cutBack[0].cutBacks = 201;
    EXPECT_EQ(RZAnaBarPruning::Select(cutBack, 400, 50, 20), 0);
    // The same pair without cut-backs is kept, so the 201 above was the sole ground for removal.
    EXPECT_EQ(RZAnaBarPruning::Select({{100, 60, 100}, {100, 60, 300}}, 400, 50, 20), -1);
}

} // namespace
