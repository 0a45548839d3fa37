// The main window's log grid taking records in batches of 100, as the log
// event delivers them: the cost of the batch that makes 10,000 rows against
// the cost of the first batch, in the same run. Fitting only the new rows
// keeps it near 1. Needs an X display (xvfb-run -a -s "-screen 0 1920x1080x24").

#include "bench/BenchSupport.h"
#include "pc/wx/WxLogView.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBatch = 100;
constexpr int kRows = 10000;

// Records of the lengths the program logs, every level's colour; the texts
// grow now and then, so a batch sometimes widens a column.
std::vector<LogRow> MakeBatch(int first) {
    static const LogRowColour colours[] = {LogRowColour::Green, LogRowColour::White, LogRowColour::Yellow,
                                           LogRowColour::Red};
    std::vector<LogRow> rows;
    rows.reserve(kBatch);
    for (int i = first; i < first + kBatch; ++i)
        rows.push_back({"12:00:00." + std::to_string(i % 1000), "info", "140213", "Model",
                        "record " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x'),
                        colours[i % 4]});
    return rows;
}

// A frame on the display holding the grid, kept for the whole run.
class ShownView {
public:
    ShownView() {
        frame_ = new wxFrame(nullptr, wxID_ANY, "log view", wxDefaultPosition, wxSize(1000, 400));
        view_ = new WxLogView(frame_, 11085);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view_, 1, wxEXPAND);
        frame_->SetSizer(sizer);
        frame_->Show();
        Pump();
    }
    ~ShownView() {
        frame_->Destroy();
        Pump();
    }

    WxLogView& View() { return *view_; }
    // Handles what the display has sent, painting included.
    static void Pump() {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
    }

private:
    wxFrame* frame_;
    WxLogView* view_;
};

ShownView* shown = nullptr;

// Appends one batch onto a view that already holds `before` rows; the rows
// beyond are removed outside the timing.
void AppendBatch(benchmark::State& state, int before) {
    WxLogView& view = shown->View();
    view.Clear();
    for (int first = 0; first < before; first += kBatch)
        view.AppendRows(MakeBatch(first));
    const std::vector<LogRow> batch = MakeBatch(before);
    for (auto _ : state) {
        view.AppendRows(batch);
        ShownView::Pump();
        state.PauseTiming();
        view.DeleteRows(before, kBatch);
        state.ResumeTiming();
    }
}

void FirstBatch(benchmark::State& state) { AppendBatch(state, 0); }
void LastBatch(benchmark::State& state) { AppendBatch(state, kRows - kBatch); }

BENCHMARK(FirstBatch)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(LastBatch)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class BatchReporter : public Bench::TimesReporter {
public:
    void PrintRatios() const {
        const double first = TimeOf("FirstBatch");
        if (first > 0)
            std::printf("batch of 100 onto 9,900 rows / first batch of 100: %.2f\n",
                        TimeOf("LastBatch") / first);
    }
};

} // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    // The toolkit would refuse the benchmark's own options.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(toolkitArgc, toolkitArgv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display for the log view\n");
        return 1;
    }
    int status = 0;
    {
        // No loop runs the program's way here; one stands by so that the
        // display's events are handled between batches.
        const std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
        const wxEventLoopActivator active(loop.get());
        ShownView view;
        shown = &view;
        status = Bench::RunAndPrintRatios<BatchReporter>(argc, argv);
        shown = nullptr;
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
