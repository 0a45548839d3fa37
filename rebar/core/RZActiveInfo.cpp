#include "rebar/core/RZActiveInfo.h"

namespace MIREL {

void RZActiveInfo::Clear() {
    narrow_.clear();
    wide_.clear();
    location_.clear();
    operator_.clear();
    customer_.clear();
    project_.clear();
}

const std::string& RZActiveInfo::ToLatin1(const std::string& utf8) {
    narrow_ = converter_.UTF8ToLatin1(utf8);
    return narrow_;
}

const std::u16string& RZActiveInfo::ToWide(const std::string& utf8) {
    wide_ = VKF::DecodeStoredText(converter_, utf8);
    return wide_;
}

} // namespace MIREL
