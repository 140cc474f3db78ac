#include "DolbyPresentation.h"

#include "FpText.h"
#include "MqLittleEndian.h"

#include <cstring>
#include <string>

namespace {

// Walks the frames after the topic, one value at a time.
class FrameCursor
{
public:
    explicit FrameCursor(const MqMessage& message) : mMessage(message) {}

    size_t Taken() const { return mTaken; }

    void Int32(int32_t* value)
    {
        uint8_t bytes[4];
        if (Exact(sizeof bytes, bytes))
            *value = MqGetLe<int32_t>(bytes);
    }

    void Float(float* value)
    {
        uint8_t bytes[4];
        if (!Exact(sizeof bytes, bytes))
            return;
        const uint32_t bits = MqGetLe<uint32_t>(bytes);
        memcpy(value, &bits, sizeof bits);
    }

    // A gain: a whole number on the wire.
    void Gain(float* value)
    {
        int32_t whole = 0;
        const size_t before = mTaken;
        Int32(&whole);
        if (mTaken != before)
            *value = static_cast<float>(whole);
    }

    void Byte(uint8_t* value) { Exact(1, value); }

    template <size_t N>
    void Text(char (&text)[N])
    {
        const size_t i = mNext++;
        if (i >= mMessage.FrameCount() || mMessage.FrameSize(i) == 0)
            return;
        CopyUtf8Prefix(text, mMessage.Frame(i));
        ++mTaken;
    }

private:
    // Copies the next frame when it holds exactly `size` bytes.
    bool Exact(size_t size, void* dest)
    {
        const size_t i = mNext++;
        if (mMessage.FrameSize(i) != size || !mMessage.CopyFrame(i, dest, size))
            return false;
        ++mTaken;
        return true;
    }

    const MqMessage& mMessage;
    size_t mNext = 1; // frame 0 is the topic
    size_t mTaken = 0;
};

void ReadPresentation(FrameCursor& in, dlb_pwk_presentation& p)
{
    in.Int32(&p.header);
    in.Int32(&p.bed_count);
    for (dlb_pwk_bed_entry& bed : p.beds) {
        in.Int32(&bed.speaker_index);
        in.Byte(&bed.source);
        in.Gain(&bed.gain);
    }
    in.Int32(&p.object_count);
    for (dlb_pwk_object& object : p.objects) {
        in.Int32(&object.object_class);
        in.Float(&object.x);
        in.Float(&object.y);
        in.Float(&object.z);
        in.Byte(&object.source);
        in.Gain(&object.gain);
    }
    in.Text(p.name);
}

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
    in.Int32(&status->presentation_count);
    for (dlb_pwk_presentation& p : status->presentations)
        ReadPresentation(in, p);
    in.Int32(&status->selected);
    return in.Taken();
}

const dlb_pwk_presentation* SelectedPresentation(const dlb_pwk_pa_status& status)
{
    if (status.selected < 0 || status.selected >= kDolbyMaxPresentations)
        return nullptr;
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
