/*
 * Fills a presentation record from a message of many frames. MqDolbyPresentation::Walk calls
 * FrameCursor for one field after another, and the cursor uses up one frame per call. Counts and
 * the selected index are stored as received, so code that indexes the arrays should go through
 * SelectedPresentation, BedCount and ObjectCount, which keep them in range.
 */
#include "DolbyPresentation.h"

#include "FpText.h"

#include <string>

namespace {

// Takes the frames after the topic, one value at a time (the visitor of
// MqDolbyPresentation::Walk).
class FrameCursor
{
public:
    explicit FrameCursor(const MqMessage& message) : mMessage(message) {}

    size_t Taken() const { return mTaken; }

    void Number(int32_t& value) { Take(MqDolbyPresentation::ReadNumber, value); }
    void Float(float& value) { Take(MqDolbyPresentation::ReadFloat, value); }
    void Gain(float& value) { Take(MqDolbyPresentation::ReadGain, value); }
    void Byte(uint8_t& value) { Exact(MqDolbyPresentation::kByteSize, &value); }

    template <size_t N>
    void Text(char (&text)[N])
    {
        // The position advances even when the frame is refused, so the later fields stay aligned:
        // if frame 5 is empty, the next call still reads frame 6.
        const size_t i = mNext++;
        if (i >= mMessage.FrameCount() || mMessage.FrameSize(i) == 0)
            return;
        CopyUtf8Prefix(text, mMessage.Frame(i));
        ++mTaken;
    }

private:
    // A number-sized value, read from the next frame when it is exactly that.
    template <class T> void Take(T (*read)(const uint8_t*), T& value)
    {
        uint8_t bytes[MqDolbyPresentation::kNumberSize];
        // The bytes go through a local buffer, so value changes only after a complete copy.
        if (Exact(sizeof bytes, bytes))
            value = read(bytes);
    }

    // Copies the next frame when it holds exactly `size` bytes.
    bool Exact(size_t size, void* dest)
    {
        const size_t i = mNext++;
        if (mMessage.FrameSize(i) != size || !mMessage.CopyFrame(i, dest, size))
            return false;
        ++mTaken;
        return true;
    }

    // Held by reference, so the message must outlive the cursor.
    const MqMessage& mMessage;
    size_t mNext = 1; // frame 0 is the topic
    size_t mTaken = 0;
};

int Clamped(int32_t count, int limit)
{
    return count < 0 ? 0 : (count > limit ? limit : count);
}

} // namespace

size_t ReadDolbyPersonalizationData(const MqMessage& message, dlb_pwk_pa_status* status)
{
    if (status == nullptr)
        return 0;
    FrameCursor in(message);
    MqDolbyPresentation::Walk(in, *status);
    return in.Taken();
}

const dlb_pwk_presentation* SelectedPresentation(const dlb_pwk_pa_status& status)
{
    if (status.selected < 0 || status.selected >= kDolbyMaxPresentations)
        return nullptr;
    // The pointer leads into status and is good only as long as that record lives.
    return &status.presentations[status.selected];
}

int BedCount(const dlb_pwk_presentation& presentation)
{
    return Clamped(presentation.bed_count, kDolbyMaxBeds);
}

int ObjectCount(const dlb_pwk_presentation& presentation)
{
    return Clamped(presentation.object_count, kDolbyMaxObjects);
}
