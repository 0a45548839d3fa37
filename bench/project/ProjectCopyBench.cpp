// Copying a project folder of generated raw scans into another folder with
// Project::CopyAllScansToDir, each file written under a temporary name and
// compared with its source, all of them synced to the disk at once and then
// renamed, against std::filesystem::copy of the same files in the same run.
// Prints the ratio of the two times, and, to show what the verification
// itself costs, the ratio to the plain copy followed by one sync of the
// target's file system.

#include "base/project/LocalProject.h"
#include "base/project/ProjManOpController.h"
#include "bench/BenchSupport.h"
#include "bench/ShellCommand.h"
#include "common/FileDescriptor.h"
#include "tests/support/Paths.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

const int ScanCount = 8;

const fs::path& Folder() {
    static const fs::path folder = [] {
        const fs::path path = fs::temp_directory_path() / "kd_project_copy_bench";
        fs::remove_all(path);
        fs::create_directories(path / "source");
        fs::create_directories(path / "target");
        const std::string first = (path / "source" / "RS_1.zm").string();
        Bench::RunCommand(Bench::Quote(KD_PYTHON) + " " +
                          Bench::Quote(KdTest::SourcePath("tools/make_zm.py")) + " scan " +
                          Bench::Quote(first) + " --kind 8x8 --records 281");
        for (int number = 2; number <= ScanCount; ++number)
            fs::copy_file(first, path / "source" / ("RS_" + std::to_string(number) + ".zm"));
        return path;
    }();
    return folder;
}

void CopyAll(const fs::path& source, const fs::path& target) {
    for (const auto& entry : fs::directory_iterator(source))
        fs::copy(entry.path(), target / entry.path().filename(), fs::copy_options::overwrite_existing);
}

void PlainCopy(benchmark::State& state) {
    for (auto _ : state)
        CopyAll(Folder() / "source", Folder() / "target");
}

void SyncedCopy(benchmark::State& state) {
    const fs::path target = Folder() / "target";
    const FileDescriptor folder(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (auto _ : state) {
        CopyAll(Folder() / "source", target);
        if (::syncfs(folder.Get()) != 0)
            state.SkipWithError("sync failed");
    }
}

void ProjectCopy(benchmark::State& state) {
    LocalProject project(nullptr, wxString::FromUTF8((Folder() / "source").string()));
    ListMirelScans = false;
    project.LoadScans(nullptr);
    ProjManOpController replaceAll;
    const wxString target = wxString::FromUTF8((Folder() / "target").string());
    for (auto _ : state)
        if (!project.CopyAllScansToDir(target, false, &replaceAll, false))
            state.SkipWithError("copy failed");
}

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(SyncedCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ProjectCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class RatioReporter : public Bench::TimesReporter {
public:
    void PrintRatios() const {
        const double plain = TimeOf("PlainCopy");
        const double synced = TimeOf("SyncedCopy");
        const double verified = TimeOf("ProjectCopy");
        if (plain > 0.0 && synced > 0.0 && verified > 0.0)
            std::printf(
                "\n%d scans of %.1f MB: verified project copy as a ratio to std::filesystem::copy: %.2f "
                "(goal: at most 2)\n"
                "the same as a ratio to std::filesystem::copy followed by one sync of the disk: %.2f\n",
                ScanCount, static_cast<double>(fs::file_size(Folder() / "source" / "RS_1.zm")) / 1e6,
                verified / plain, verified / synced);
    }
};
} // namespace

int main(int argc, char** argv) { return Bench::RunAndPrintRatios<RatioReporter>(argc, argv); }
