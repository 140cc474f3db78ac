/*
 * Turns a decoded Dolby metadata message into the label and value lines the page lists.
 * DolbyMetadataLines writes the stream type, then lets the message's stream choose one of two body
 * writers, which append to a shared cLines in display order. The writers get their texts from the
 * public lookup functions, which index constant tables by the raw code. A null from a lookup means
 * "leave the line out", while the lookups with a fallback always return some text. Table order is
 * therefore part of the logic: moving an entry changes what a code means.
 */
#include "DolbyMetadataText.h"

namespace metaview {

namespace {

const char* const kAudioCodingModes[] = {
    "1+1 (dual mono) [Ch1, Ch2]", "1/0 (mono) [C]",         "2/0 (stereo) [L, R]",
    "3/0 (3.0) [L, C, R]",        "2/1 (2.1) [L, R, S]",    "3/1 (3.1) [L, C, R, S]",
    "2/2 (2.2) [L, R, Ls, Rs]",   "3/2 (5.1) [L, C, R, Ls, Rs]",
};

// Holds codes 0 to 6 only. Code 7 has two meanings that depend on the coding mode, so
// BitStreamModeText answers it before it looks here.
const char* const kBitStreamModes[] = {
    "Main audio service: complete main (CM)",     "Main audio service: music and effects (ME)",
    "Associated service: visually impaired (VI)", "Associated service: hearing impaired (HI)",
    "Associated service: dialogue (D)",           "Associated service: commentary (C)",
    "Associated service: emergency (E)",
};
constexpr int32_t kBsmodVoiceOverOrKaraoke = 7;
constexpr int32_t kAcmodMono = 1;

// Indexed by the raw code, 0 to 23: code 11 reads "5.1" and 23 reads "7.1 Screen", while 24 gives
// null and no line.
const char* const kProgramConfigs[] = {
    "5.1+2", "5.1+1+1", "4+4", "4+2+2", "4+2+1+1", "4+4x1", "4x2",  "3x2+1+1",
    "2+2+4x1", "2+6x1", "8x1", "5.1", "4+2",     "4+1+1", "3x2", "2+2+1+1",
    "2+4x1", "6x1",     "4",   "2+2", "2+1+1",   "4x1",   "7.1", "7.1 Screen",
};

// Entry 0 is a text and not null, so AddIf still adds a line for code 0; only codes outside 0 to 5
// drop it.
const char* const kFrameRates[] = {"", "23.98 fps", "24 fps", "25 fps", "29.97 fps", "30 fps"};
const char* const kSampleRates[] = {"48", "44.1", "32"};
// Consulted by SampleRateText only when the first rate code has no entry in kSampleRates.
const char* const kReducedSampleRates[] = {"24", "22.05", "16"};
const char* const kBlocksPerFrame[] = {"1 block per syncframe", "2 blocks per syncframe",
                                       "3 blocks per syncframe", "6 blocks per syncframe"};
// The last entry doubles as the fallback of EntryOrLast, so an entry appended here also changes
// what out-of-range codes show.
const char* const kSurroundExModes[] = {"Not Indicated", "Pro Logic IIx", "Pro Logic IIx-encoded",
                                        "Pro Logic IIz-encoded "};
const char* const kRoomTypes[] = {"Not Indicated", "Large Room, X curve monitor",
                                  "Small Room, Flat monitor", "Reserved"};
const char* const kDolbySurroundModes[] = {"Not Indicated", "Dolby Surround Not Encoded ",
                                           "Dolby Surround encoded", "Reserved"};
const char* const kCompressionProfiles[] = {"None",        "Film Standard", "Film Light",
                                            "Music Standard", "Music Light", "Speech", "reserved"};

constexpr int32_t kDialnormMin = 1;
constexpr int32_t kDialnormMax = 31;

// Entry `code` of a table, or null outside it.
template <size_t N>
const char* Entry(const char* const (&table)[N], int32_t code)
{
    // The sign is tested before the cast, so -1 never becomes a large index. With four entries,
    // code 3 gives table[3] and code 4 gives null.
    return code >= 0 && static_cast<size_t>(code) < N ? table[code] : nullptr;
}

// Entry `code`, or the table's last entry (its "other" text) outside it.
template <size_t N>
const char* EntryOrLast(const char* const (&table)[N], int32_t code)
{
    // For kRoomTypes, code 2 gives "Small Room, Flat monitor", while 9 or -1 gives the last entry,
    // "Reserved". The result is never null, so callers can pass it straight to Add.
    const char* text = Entry(table, code);
    return text != nullptr ? text : table[N - 1];
}

// Both ends are included: 1 and 31 pass, 0 and 32 do not, and the caller then adds no line at all.
bool IsDialnorm(int32_t value)
{
    return value >= kDialnormMin && value <= kDialnormMax;
}

class cLines
{
public:
    // Nothing is put between label and value, so each label must bring its own line break.
    void Add(const char* label, const std::string& value) { mLines.push_back(label + value); }
    // Only with a value; a null value leaves the line out.
    void AddIf(const char* label, const char* value)
    {
        // The test must come before Add, because building a std::string from a null pointer is
        // undefined behaviour.
        if (value != nullptr)
            Add(label, value);
    }
    // Moves the lines out instead of copying them, so call it once, after the last Add.
    std::vector<std::string> Take() { return std::move(mLines); }

private:
    std::vector<std::string> mLines;
};

std::string Number(int32_t value)
{
    return std::to_string(value);
}

// The order of the calls is the order on the page. Values that can be null go through AddIf; the
// others always produce a line.
void DigitalLines(const DolbyDigitalBody_t& d, cLines& out)
{
    out.Add("Data rate (kbps) \n ", Number(d.DataRateKbps));
    out.Add("No. of program/s \n ", Number(d.NumPrograms));
    out.Add("Sample Rate (kHz) \n", SampleRateText(d.Fscod, d.Fscod2));
    out.Add("Blocks per frame code \n", BlocksPerFrameText(d.NumBlksCod));
    out.AddIf("Coding Mode\n", AudioCodingModeText(d.Acmod));
    out.Add("LFE channel status\n", d.Lfeon != 0 ? "ON" : "OFF");
    out.Add("Bit Stream Identification \n", Number(d.Bsid));
    out.AddIf("Bitstream mode \n", BitStreamModeText(d.Bsmod, d.Acmod));
    // The field holds the level as a positive number and the page shows it negated: 27 becomes
    // "-27".
    if (IsDialnorm(d.Dialnorm))
        out.Add("Dialnorm (dB)\n", Number(-d.Dialnorm));
}

void DolbyELines(const DolbyEBody_t& e, cLines& out)
{
    const DolbyEProgram_t& p = e.Program;
    out.AddIf("Program configuration \n", ProgramConfigText(e.ProgramConfig));
    out.AddIf("Frame rate \n", FrameRateText(e.FrameRateCode));
    out.AddIf("Original frame rate\n", FrameRateText(e.OriginalFrameRateCode));
    out.Add("No. of program/s \n ", Number(e.NumPrograms));
    // Only the value 1 counts as protected; every other value reads "Not Protected".
    out.Add("Copyright Protected \n", p.Copyright == 1 ? "Protected" : "Not Protected");
    out.Add("Data Rate \n", Number(p.DataRateKbps) + " (kbps)");
    // These two lines appear only when the sub-segment id is 1; with any other id the list goes
    // straight on to the room type.
    if (e.SubSegmentId == 1) {
        out.Add("Surround Ex Mode \n", SurroundExModeText(p.Dsurexmod));
        out.Add("A/D Converter Type \n", p.AdConverterType == 0 ? "Standard" : "HDCD");
    }
    out.Add("Room Type \n", RoomTypeText(p.RoomType));
    out.Add("Original Bitstream \n", p.OriginalBitstream == 1 ? "Yes" : "No");
    if (IsDialnorm(p.Dialnorm))
        out.Add("Dialogue Level \n", Number(-p.Dialnorm) + " (dB)");
    out.AddIf("Audio Coding Mode\n", AudioCodingModeText(p.Acmod));
    out.Add("Dolby Surround Mode \n", DolbySurroundModeText(p.Dsurmod));
    // Needs both codes, since mode 7 reads as voice over with coding mode 1 and as karaoke with
    // any other.
    out.AddIf("Bitstream mode \n", BitStreamModeText(p.Bsmod, p.Acmod));
    out.Add("Mixing Level \n", Number(p.MixLevelDbSpl) + " dBSPL");
    out.Add("LFE Channel \n", p.LfeChannel != 0 ? "On" : "Off");
}

} // namespace

const char* StreamTypeText(eDolbyStream stream)
{
    switch (stream) {
    case eDolbyStream::DolbyDigitalPlus:
        return "Dolby Digital Plus";
    case eDolbyStream::DolbyDigital:
        return "Dolby Digital";
    case eDolbyStream::DolbyE:
        return "Dolby E";
    case eDolbyStream::Pcm:
        // Leaves the switch for the shared return below, which also serves a value that matches no
        // enumerator.
        break;
    }
    return "PCM";
}

const char* AudioCodingModeText(int32_t acmod)
{
    return Entry(kAudioCodingModes, acmod);
}

const char* BitStreamModeText(int32_t bsmod, int32_t acmod)
{
    // Must be tested before the lookup, because the table ends at 6 and would give null. With
    // bsmod 7, acmod 1 gives voice over and acmod 2 gives karaoke.
    if (bsmod == kBsmodVoiceOverOrKaraoke)
        return acmod == kAcmodMono ? "Associated service: voice over (VO)" : "Main audio service: karaoke";
    return Entry(kBitStreamModes, bsmod);
}

const char* ProgramConfigText(int32_t config)
{
    return Entry(kProgramConfigs, config);
}

const char* FrameRateText(int32_t code)
{
    return Entry(kFrameRates, code);
}

const char* SampleRateText(int32_t fscod, int32_t fscod2)
{
    // The first code wins when it is 0 to 2, and fscod2 is then ignored. With fscod 3 and fscod2 0
    // the result is "24"; with both at 3 it is "Reserved".
    const char* rate = Entry(kSampleRates, fscod);
    if (rate != nullptr)
        return rate;
    rate = Entry(kReducedSampleRates, fscod2);
    return rate != nullptr ? rate : "Reserved";
}

const char* BlocksPerFrameText(int32_t numblkscod)
{
    return EntryOrLast(kBlocksPerFrame, numblkscod);
}

const char* SurroundExModeText(int32_t dsurexmod)
{
    return EntryOrLast(kSurroundExModes, dsurexmod);
}

const char* RoomTypeText(int32_t roomType)
{
    return EntryOrLast(kRoomTypes, roomType);
}

const char* DolbySurroundModeText(int32_t dsurmod)
{
    return EntryOrLast(kDolbySurroundModes, dsurmod);
}

const char* CompressionProfileText(int32_t profile)
{
    return EntryOrLast(kCompressionProfiles, profile);
}

std::vector<std::string> DolbyMetadataLines(const DolbyMetadata_t& message)
{
    cLines out;
    out.Add("Stream Type \n", StreamTypeText(message.Stream));
    // Only the body that matches the stream type is read. PCM adds nothing more, so its list holds
    // the stream type line alone.
    switch (message.Stream) {
    case eDolbyStream::DolbyDigital:
    case eDolbyStream::DolbyDigitalPlus:
        DigitalLines(message.Digital, out);
        break;
    case eDolbyStream::DolbyE:
        DolbyELines(message.DolbyE, out);
        break;
    case eDolbyStream::Pcm:
        break;
    }
    return out.Take();
}

} // namespace metaview
