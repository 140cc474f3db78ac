#pragma once
// The console trace of a Dolby E message's program record: fields the page
// does not show (mix levels, filters, compression profiles). Console only;
// never logged.

#include "DolbyMetadataMessage.h"

#include <cstdio>

namespace metaview {

void WriteDolbyETrace(const DolbyEBody_t& body, FILE* out);

} // namespace metaview
