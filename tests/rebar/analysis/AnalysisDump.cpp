// Writes CSV dumps of the analysis for the SciPy and NumPy checks:
//   savgol OUTDIR         smoothing and derivatives of random and step signals
//   bspline OUTDIR        the filter's spline path on random and step signals
//   solve OUTDIR          random linear systems and their full-pivoting solutions
//   lm OUTDIR             bar fits with their data, start values and results
//   module SAMPLES.csv    runs the module on one line and prints its results
#include "rebar/analysis/RZAnaAdaptiveSSFilter.h"
#include "rebar/analysis/RZAnaAnsatz.h"
#include "rebar/analysis/RZAnaLevenbergMarquardt.h"
#include "rebar/analysis/RZAnaLinearAlgebra.h"
#include "rebar/analysis/RZAnaSavGol.h"
#include "rebar/analysis/RZAnaSingleScan.h"
#include "rebar/analysis/RZAnalysisData.h"
#include "rebar/analysis/RZAnalysisModuleMR50.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace MIREL;

namespace {

using Columns = std::vector<const RZAnaVector<double>*>;

// The first column sets the number of rows, so the list must not be empty and the other columns
// must be at least as long. The directory has to exist already, as the stream does not create it.
void WriteColumns(const std::string& path, const std::string& header, const Columns& columns) {
    std::ofstream out(path);
    // Seventeen significant digits let a double be read back exactly, so the checks compare the
    // computed values and not rounded ones.
    out.precision(17);
    out << header << '\n';
    for (std::uint32_t i = 0; i < columns[0]->size(); ++i) {
        for (std::size_t c = 0; c < columns.size(); ++c)
            out << (c ? "," : "") << (*columns[c])[i];
        out << '\n';
    }
}

// Rows may differ in length, and an empty vector gives an empty line, which keeps the later rows
// at their expected place.
void WriteRow(std::ofstream& out, const RZAnaVector<double>& v) {
    for (std::uint32_t i = 0; i < v.size(); ++i)
        out << (i ? "," : "") << v[i];
    out << '\n';
}

// Random noise and a step with noise, named by kind.
std::vector<std::pair<std::string, RZAnaVector<double>>> TestSignals(std::uint32_t n) {
    // Seeding with the length makes each length give the same signals on every run with the same
    // standard library. Both signals draw from one generator in turn, so changing the order of the
    // draws changes both.
    std::mt19937 random(n);
    std::normal_distribution<double> noise(0.0, 10.0);
    RZAnaVector<double> noisy(n), step(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        noisy[i] = 1000.0 + noise(random);
        // The jump lies at n / 2: with 150 samples, index 74 is near 500 and index 75 near 1500.
        // The noise is scaled down to a deviation of 1 so that the step dominates.
        step[i] = (i < n / 2 ? 500.0 : 1500.0) + 0.1 * noise(random);
    }
    return {{"random", noisy}, {"step", step}};
}

// Stops with 1 at the first filter that cannot be created; files already written for smaller
// frames remain.
int SavGol(const std::string& dir) {
    for (const std::uint32_t frame : {7u, 21u, 59u, 61u}) {
        RZAnaSavGol filter(frame, 4, nullptr);
        if (!filter.create_savgol_filter())
            return 1;
        for (const auto& [kind, x] : TestSignals(150)) {
            const auto s = filter.smooth(x), d1 = filter.firstDerivative(x), d2 = filter.secondDerivative(x);
            WriteColumns(dir + "/savgol_" + std::to_string(frame) + "_" + kind + ".csv", "x,smooth,d1,d2",
                         {&x, &s, &d1, &d2});
        }
    }
    return 0;
}

// Takes the spline path whatever the frame search would find.
class SplineOnlyFilter : public RZAnaAdaptiveSSFilter {
public:
    using RZAnaAdaptiveSSFilter::RZAnaAdaptiveSSFilter;
    // The signal is ignored, so the choice of path does not depend on the data.
    int find_optimal_framesize(const RZAnaVector<double>&) override { return -1; }
};

int BSpline(const std::string& dir) {
    for (const std::uint32_t n : {120u, 401u}) {
        for (const auto& [kind, x] : TestSignals(n)) {
            // The scan carries both input and output: the filter reads `signal` and leaves the
            // smoothed curve and its derivatives in the same object. A new one for each signal
            // keeps earlier results out.
            RZAnaSingleScan scan;
            scan.signal = x;
            if (!SplineOnlyFilter(scan, nullptr).doFiltering())
                return 1;
            WriteColumns(dir + "/bspline_" + std::to_string(n) + "_" + kind + ".csv", "x,smooth,d1,d2",
                         {&x, &scan.smoothed, &scan.firstDerivative, &scan.secondDerivative});
        }
    }
    return 0;
}

int Solve(const std::string& dir) {
    // A fixed seed makes the systems repeatable. The sizes share one generator, so adding or
    // reordering a size changes the systems after it.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-10.0, 10.0);
    for (const std::uint32_t n : {1u, 3u, 8u, 25u}) {
        RZAnaMatrix<double> a(n, n);
        RZAnaVector<double> b(n), x;
        for (std::uint32_t i = 0; i < n; ++i) {
            b[i] = value(random);
            for (std::uint32_t j = 0; j < n; ++j)
                a[i][j] = value(random);
        }
        if (SolveFullPivot(a, b, x) != kSolved)
            return 1;
        std::ofstream out(dir + "/solve_" + std::to_string(n) + ".csv");
        out.precision(17);
        // A file holds the n matrix rows, then the right-hand side, then the solution, with no
        // header: n = 3 gives five lines.
        for (std::uint32_t i = 0; i < n; ++i)
            WriteRow(out, RZAnaVector<double>(a[i], n));
        WriteRow(out, b);
        WriteRow(out, x);
    }
    return 0;
}

// One fit: data of the mode from true bars plus noise, fitted from start values.
struct FitCase {
    std::string name;
    int mode;
    std::vector<std::uint8_t> codes;
    std::vector<double> amplitudes, widths, positions; // true values per bar
    std::vector<double> start;                         // p0, laid out by the codes
    std::vector<double> scales;
};

int Lm(const std::string& dir) {
    RZAnalysisData data; // the built-in knowledge base, channel 0
    RZAnalysisModuleMR50 module;
    // The constant samples only give the module a valid line to accept; the fits use nothing from
    // it but the two matrices of its scan. The vector must outlive `data`, which stores a bare
    // pointer to it.
    std::vector<std::uint16_t> flat(300, 20000);
    data.samples = flat.data();
    data.sampleCount = static_cast<std::uint16_t>(flat.size());
    module.setAnalysisData(&data);
    const RZAnaSingleScan& scan = *module.getSingleScan();
    // Serves both as matrix column and as bar code in the "known" case, which keeps the dumped
    // columns in step with the fit.
    const std::uint8_t known = 3; // knowledge-base column of the known-diameter case
    double knownAmplitude = 0, slope = 0;
    // Width 60.0 must equal the first true width of the "known" case. The amplitude then matches
    // what the matrices give for that width, so the generated bar agrees with the model's
    // constraint.
    AmplitudeFromWidth(scan.matrixA, scan.matrixB, known, 60.0, knownAmplitude, slope, nullptr);
    RZAnaVector<double> columnA, columnB;
    for (std::uint32_t row = 0; row < scan.matrixA.rows(); ++row) {
        columnA.append(scan.matrixA[row][known]);
        columnB.append(scan.matrixB[row][known]);
    }

    // Within a case, `start` and `scales` must have the same length, as they are combined element
    // by element after the fit: 10, 9, 6 and 8 parameters here. The "shared" case gives both bars
    // the same true amplitude and width.
    const std::vector<FitCase> cases = {
        {"own",
         1,
         {254, 254},
         {300, 150},
         {60, 75},
         {110, 190},
         {250, 55, 280, 50, 105, 150, 180, 195, 0, 0},
         {100, 1, 100, 1, 1, 100, 1, 1, 1, 1}},
        {"known",
         1,
         {known, 254},
         {knownAmplitude, 200},
         {60, 70},
         {100, 200},
         {250, 55, 56, 96, 180, 65, 205, 0, 0},
         {100, 1, 1, 1, 100, 1, 1, 1, 1}},
        {"shared",
         1,
         {252, 252},
         {220, 220},
         {64, 64},
         {90, 210},
         {200, 60, 95, 206, 0, 0},
         {100, 1, 1, 1, 1, 1}},
        {"signal", 0, {254}, {250}, {70}, {150}, {0, 0, 230, 60, 140, 3, 0, 0}, {100, 1, 100, 1, 1, 1, 1, 1}},
    };
    // One generator runs through all cases, so their order is part of the data.
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 0.2);
    for (const FitCase& c : cases) {
        const std::uint32_t n = 300;
        // Only the vector that belongs to the mode receives data; the other keeps its initial
        // contents.
        RZAnaVector<double> x(n), signal(n), derivative(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            x[i] = i;
            double y = 3.0;
            for (std::size_t b = 0; b < c.codes.size(); ++b) {
                const double u = i - c.positions[b], w = c.widths[b], q = w * w + u * u;
                // The second form is the derivative of the first with respect to u. At the bar
                // itself u is 0 and q is w * w, so mode 0 gives 0 and mode 1 gives exactly the
                // amplitude.
                y += c.mode == 0 ? c.amplitudes[b] * u * std::pow(w, 12) / std::pow(q, 6)
                                 : c.amplitudes[b] * std::pow(w, 12) * (w * w - 11 * u * u) / std::pow(q, 7);
            }
            (c.mode == 0 ? signal : derivative)[i] = y + noise(random);
        }
        const RZAnaVector<std::uint8_t> codes(c.codes.data(), static_cast<std::uint32_t>(c.codes.size()));
        const RZAnaVector<double> p0(c.start.data(), static_cast<std::uint32_t>(c.start.size()));
        const RZAnaVector<double> s(c.scales.data(), static_cast<std::uint32_t>(c.scales.size()));
        RZAnaAnsatz model(1, x, signal, derivative, p0, s, codes, c.mode, scan.matrixA, scan.matrixB,
                          nullptr);
        RZAnaLevenbergMarquardt solver(model, 1e-4, 1e-4, 2.2204e-16, 0.001, 100, nullptr);
        const RZAnaVector<double> q = solver.Solve();
        // The solver returns offsets from the start values in units of the scales. A start of 250
        // with scale 100 and a result of 0.5 means 300.
        RZAnaVector<double> p(q.size());
        for (std::uint32_t i = 0; i < q.size(); ++i)
            p[i] = p0[i] + q[i] * s[i];
        std::ofstream out(dir + "/lm_" + c.name + ".csv");
        out.precision(17);
        RZAnaVector<double> codesRow,
            frame{double(model.getFirst()), double(model.getLast()), double(model.getStride()),
                  double(solver.getStatus()), double(c.mode)};
        // Held as doubles because a std::uint8_t would be streamed as a character and not as a
        // number.
        for (const std::uint8_t code : c.codes)
            codesRow.append(code);
        // The eight rows carry no labels, so a reader depends on this order.
        WriteRow(out, codesRow);
        WriteRow(out, frame);
        WriteRow(out, p0);
        WriteRow(out, s);
        WriteRow(out, p);
        WriteRow(out, model.data());
        WriteRow(out, columnA);
        WriteRow(out, columnB);
    }
    return 0;
}

// The first line holds the channel and each further line one sample. Every line must begin with a
// number, as std::stoi throws otherwise, and the count must fit into 16 bits.
int Module(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    const int channel = std::stoi(line);
    std::vector<std::uint16_t> samples;
    while (std::getline(in, line))
        samples.push_back(static_cast<std::uint16_t>(std::stoi(line)));
    RZAnalysisData data;
    data.channel = static_cast<std::uint8_t>(channel);
    // Taken after the last sample is read, since growing the vector could move its buffer.
    data.samples = samples.data();
    data.sampleCount = static_cast<std::uint16_t>(samples.size());
    RZAnalysisModuleMR50 module(&data, nullptr);
    // Called for its effect on the module, before the analysis; the return value is not used.
    module.getEstimatedRebarDiamAndPositions();
    const int result = module.analyseRebars(nullptr);
    // The analysis result goes into the output and not into the exit code, which is 0 either way.
    std::printf("result,%d\n", result);
    for (const RZAnaResultBar& bar : module.getResults())
        std::printf("%.6f,%.6f,%d\n", bar.position, bar.cover, bar.code);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 stands for wrong usage or an unknown command, 1 for a filter or solver that
    // failed.
    if (argc != 3) {
        std::fprintf(stderr, "usage: analysis_dump savgol|bspline|solve|lm OUTDIR | module SAMPLES.csv\n");
        return 2;
    }
    const std::string command = argv[1], target = argv[2];
    if (command == "savgol")
        return SavGol(target);
    if (command == "bspline")
        return BSpline(target);
    if (command == "solve")
        return Solve(target);
    if (command == "lm")
        return Lm(target);
    if (command == "module")
        return Module(target);
    return 2;
}
