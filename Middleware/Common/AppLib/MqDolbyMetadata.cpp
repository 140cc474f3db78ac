/*
 * Treats a frame as a row of little-endian 32-bit words and converts between frames and vectors of
 * numbers; WordsOf goes through ReadWord and so shares its bounds check.
 */
#include "MqDolbyMetadata.h"

#include "MqLittleEndian.h"

namespace mqdolbymetadata {

int32_t ReadWord(const uint8_t* frame, size_t size, MsgWord word)
{
    // A word beyond the frame's end reads as 0, just like one that holds 0.
    if (frame == nullptr || word.n >= WordsIn(size))
        return 0;
    return MqGetLe<int32_t>(frame + word.n * kWordSize);
}

std::string FrameOf(const std::vector<int32_t>& words)
{
    std::string frame(words.size() * kWordSize, '\0');
    for (size_t i = 0; i < words.size(); ++i)
        MqPutLe(reinterpret_cast<uint8_t*>(&frame[i * kWordSize]), words[i]);
    return frame;
}

std::vector<int32_t> WordsOf(const std::string& frame)
{
    std::vector<int32_t> words(WordsIn(frame.size()));
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = ReadWord(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), MsgWord{i});
    return words;
}

} // namespace mqdolbymetadata
