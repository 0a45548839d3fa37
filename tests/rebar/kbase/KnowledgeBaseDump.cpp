// Writes knowledge bases for the NumPy checks:
//   builtin OUTDIR              the two built-in bases as default.bin and older.bin
//   convert SOURCE FACTORS OUT  an MT40 base (3320 bytes) converted with 28 float factors
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/kbase/MR50_KB_Converter.h"
#include "rebar/records/KnowledgeBase.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<char> ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Write(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "builtin" && argc == 3) {
        const std::string dir = argv[2];
        return Write(dir + "/default.bin", MIREL::BuiltInKnowledgeBase::Default(),
                     VKF::KnowledgeMR50::kSize) &&
                       Write(dir + "/older.bin", MIREL::BuiltInKnowledgeBase::Older(),
                             VKF::KnowledgeMR50::kSize)
                   ? 0
                   : 1;
    }
    if (command == "convert" && argc == 5) {
        const auto source = ReadAll(argv[2]);
        const auto factors = ReadAll(argv[3]);
        if (source.size() != VKF::KnowledgeMT40::kSize ||
            factors.size() != 4 * MIREL::MR50_KB_Converter::kFactorCount)
            return 1;
        std::vector<float> f(MIREL::MR50_KB_Converter::kFactorCount);
        std::copy(factors.begin(), factors.end(), reinterpret_cast<char*>(f.data()));
        std::vector<std::uint8_t> out(VKF::KnowledgeMR50::kSize);
        const bool converted = MIREL::MR50_KB_Converter().Convert(
            out.data(), reinterpret_cast<const std::uint8_t*>(source.data()), f.data());
        std::printf("%s\n", converted ? "true" : "false");
        return Write(argv[4], out.data(), out.size()) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: knowledge_base_dump builtin OUTDIR | convert SOURCE FACTORS OUT\n");
    return 2;
}
