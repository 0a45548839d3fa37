#include "base/lua/report/TransferEncoding.h"

#include "base/lua/report/PipelineStages.h"

#include <memory>

namespace MIME {
namespace {
constexpr char EightBit[] = "8bit";
constexpr char Base64[] = "base64";
// RFC 2045 limits encoded lines to 76 characters.
constexpr std::size_t Base64LineLength = 76;
} // namespace

std::string EffectiveTransferEncoding(const std::string& declared) {
    return declared == EightBit ? EightBit : Base64;
}

void AppendTransferStages(cxxext::pipeline<char>& pipeline, const std::string& encoding) {
    if (encoding == EightBit) {
        pipeline.append(std::make_shared<cxxext::sequence_of_any_replacer<char>>(
            std::vector<char>{'\r', '\n'}, std::vector<char>{'\r', '\n'}));
        return;
    }
    pipeline.append(std::make_shared<cxxext::base64_encoder<char>>());
    // Only LF inside base64 data: readers skip any line break there.
    pipeline.append(std::make_shared<cxxext::split_filter<char>>(Base64LineLength, std::vector<char>{'\n'}));
}

} // namespace MIME
