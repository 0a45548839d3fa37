#pragma once

#include "base/lua/report/Pipeline.h"

#include <string>

namespace MIME {

// The transfer encoding that Content::Print applies for the header's value:
// "8bit" stays, every other value (none, unknown, "quoted-printable") is sent
// as "base64", the one encoding that carries any bytes.
std::string EffectiveTransferEncoding(const std::string& declared);

// Appends the stages of the encoding ("8bit" or "base64") to the pipeline.
void AppendTransferStages(cxxext::pipeline<char>& pipeline, const std::string& encoding);

} // namespace MIME
