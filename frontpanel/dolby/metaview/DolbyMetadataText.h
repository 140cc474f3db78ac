#pragma once
// What the metadata page shows of an accepted Dolby metadata message: the
// stream-type text and the ordered display lines, each a label, a line break
// and a value. Values outside a field's table leave its line out (coding
// mode, bit stream mode, program configuration, frame rates, dialogue
// normalisation) or show the table's "Reserved"/other text.

#include "DolbyMetadataMessage.h"

#include <string>
#include <vector>

namespace metaview {

// "Dolby Digital Plus", "Dolby Digital", "Dolby E" or "PCM".
const char* StreamTypeText(eDolbyStream stream);

// The display lines of the message, in page order.
std::vector<std::string> DolbyMetadataLines(const DolbyMetadata_t& message);

// Value texts; each gives the table's text for codes inside its table and
// null (no line) outside it, unless it names its fallback.
const char* AudioCodingModeText(int32_t acmod);         // 0..7
const char* BitStreamModeText(int32_t bsmod, int32_t acmod); // 0..7; 7 depends on acmod
const char* ProgramConfigText(int32_t config);          // 0..23
const char* FrameRateText(int32_t code);                // 0..5 ("" for 0)
const char* SampleRateText(int32_t fscod, int32_t fscod2); // "Reserved" fallback
const char* BlocksPerFrameText(int32_t numblkscod);     // "6 blocks ..." fallback
const char* SurroundExModeText(int32_t dsurexmod);      // "Pro Logic IIz-encoded " fallback
const char* RoomTypeText(int32_t roomType);             // "Reserved" fallback
const char* DolbySurroundModeText(int32_t dsurmod);     // "Reserved" fallback
const char* CompressionProfileText(int32_t profile);    // "reserved" fallback

} // namespace metaview
