/*
 * Follows one loudness program's results and prints a line a second until the stop flag is set.
 * Run receives records between two line times, keeps the last one and counts them; PrintSecond
 * shows that record, and Summary turns the counts and the time of the last valid reading into the
 * exit status. Start has to connect before Run can receive anything.
 */
#include "ReadingWatch.h"

#include "LoudnessData.h"

#include <cstdio>
#include <utility>

namespace {

constexpr std::chrono::seconds kLine(1);
constexpr std::chrono::seconds kStale(3);

std::string Fixed(double value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%.1f", value);
    return text;
}

// Right-aligned in `width` characters.
std::string Pad(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

} // namespace

cReadingWatch::cReadingWatch(std::string label, std::string endpoint)
    : msLabel(std::move(label)), msEndpoint(std::move(endpoint))
{
}

bool cReadingWatch::Start()
{
    if (!mResults.Connect(msEndpoint)) {
        msError = "cannot connect " + msEndpoint;
        return false;
    }
    std::printf("%s: readings from %s\n", msLabel.c_str(), msEndpoint.c_str());
    std::fflush(stdout);
    return true;
}

int cReadingWatch::Run(const volatile sig_atomic_t& stop)
{
    Clock::time_point nextLine = Clock::now() + kLine;
    while (!stop) {
        const Clock::time_point now = Clock::now();
        if (now >= nextLine) {
            PrintSecond();
            // Adding to the planned time, not to now, keeps the rhythm of one second; after a
            // delay the overdue lines follow at once.
            nextLine += kLine;
            continue;
        }
        auto record = mResults.Receive(std::chrono::duration_cast<std::chrono::milliseconds>(nextLine - now));
        if (!record)
            continue;
        mLast = std::move(*record);
        ++mReadings;
        ++mSinceLastLine;
        // A record without momentary loudness still counts as a reading and is shown, but does not
        // keep the measurement current.
        if (mLast.Momentary() != kLuNoLoudness) {
            ++mValid;
            mLastValid = Clock::now();
        }
    }
    return Summary(Clock::now());
}

void cReadingWatch::PrintSecond()
{
    if (mSinceLastLine == 0)
        std::printf("%s  no readings\n", msLabel.c_str());
    else
        std::printf("%s  %s\n", msLabel.c_str(), Describe(mLast).c_str());
    std::fflush(stdout);
    mSinceLastLine = 0;
}

int cReadingWatch::Summary(Clock::time_point now) const
{
    // Until a valid reading comes, mLastValid is just the clock's epoch, so the count is tested
    // first.
    const bool current = mValid > 0 && now - mLastValid < kStale;
    std::printf("%s: %llu readings, %llu valid, %llu malformed dropped; %s\n", msLabel.c_str(),
                static_cast<unsigned long long>(mReadings), static_cast<unsigned long long>(mValid),
                static_cast<unsigned long long>(mResults.Dropped()),
                current ? ("last programme loudness " + Tenths(mLast.Program()) + " LUFS").c_str()
                        : "no valid readings at the end");
    std::fflush(stdout);
    return current ? 0 : 1;
}

std::string cReadingWatch::Describe(const LoudnessMessage_t& r)
{
    return "M " + Pad(Tenths(r.Momentary()), 5) + "  S " + Pad(Tenths(r.ShortTerm()), 5) + "  I " +
           Pad(Tenths(r.Integrated()), 5) + "  Prog " + Pad(Tenths(r.Program()), 5) + " LUFS   LRA " +
           Pad(Fixed(r.Lra() / 10.0), 4) + " LU   TP " + Pad(Hundredths(r.TruePeak()), 5) + " (max " +
           Pad(Hundredths(r.MaxTruePeak()), 5) + ") dBTP";
}

std::string cReadingWatch::Tenths(int16_t tenths)
{
    // Dividing by 10.0 keeps the decimal: -234 becomes -23.4. The marker is tested first, or it
    // would print as a level.
    return tenths == kLuNoLoudness ? "--" : Fixed(tenths / 10.0);
}

std::string cReadingWatch::Hundredths(int16_t hundredths)
{
    // One decimal is printed, so -123 (-1.23 dB) gives "-1.2".
    return hundredths == kLuNoTruePeak ? "--" : Fixed(hundredths / 100.0);
}
