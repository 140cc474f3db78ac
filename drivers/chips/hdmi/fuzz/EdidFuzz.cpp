// EDIDs come from whatever monitor is plugged in: the reader, the CEA-861
// walk and the descriptor decoder take any bytes, with the parser of the
// version the bytes name. The first byte picks the path; with the header
// forced, the walk gets past the header check.

#include "Cea861Extension.h"
#include "EdidReader.h"
#include "EdidV14.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t path = data[0] % 3;
    const uint8_t* body = data + 1;
    const size_t len = size - 1;
    if (path == 2) {
        EdidV14 parser;
        EdidBlock_t block{};
        std::memcpy(block.data(), body, len < block.size() ? len : block.size());
        (void)cCea861Extension::Parse(block, data[1] % 3, parser);
        return 0;
    }
    std::vector<uint8_t> edid(body, body + len);
    if (path == 1 && edid.size() >= sizeof cEdidReader::kHeader)
        std::memcpy(edid.data(), cEdidReader::kHeader, sizeof cEdidReader::kHeader);
    const std::unique_ptr<EdidGeneric> parser = cEdidReader::NewParser(edid.data(), edid.size());
    (void)cEdidReader::Parse(*parser, edid.data(), edid.size());
    return 0;
}
