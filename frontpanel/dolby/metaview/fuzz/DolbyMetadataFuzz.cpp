// The decoder's metadata message parser over arbitrary frames: whatever it
// accepts also goes through the display lines, the decoder status and the
// console trace, as the metadata subscriber uses them.

#include "metaview/DecoderStatusKeeper.h"
#include "metaview/DolbyETrace.h"
#include "metaview/DolbyMetadataMessage.h"
#include "metaview/DolbyMetadataText.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static metaview::cDecoderStatusKeeper keeper;
    static FILE* sink = std::fopen("/dev/null", "w");
    metaview::MetadataRefusal_t refusal{};
    const std::optional<metaview::DolbyMetadata_t> message =
        metaview::ParseDolbyMetadataMessage(data, size, &refusal);
    if (!message)
        return 0;
    (void)metaview::DolbyMetadataLines(*message);
    keeper.Apply(*message);
    if (message->Stream == metaview::eDolbyStream::DolbyE && sink != nullptr)
        metaview::WriteDolbyETrace(message->DolbyE, sink);
    return 0;
}
