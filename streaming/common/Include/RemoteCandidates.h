#pragma once
// The media server's ICE candidates of one stream, counted, and kept until
// they go to webrtcbin (while the server's address is still looked up).
//
// A real server sends a few tens of candidates per stream, each one line of
// well under a hundred characters. Every candidate handed to webrtcbin stays
// there and pairs with each local one for connectivity checks, so a server
// that sends them without end would fill the publisher's memory and keep a
// core busy: past kMaxPerStream, or for a text longer than kMaxText, Take
// refuses and the stream ends as a fault. A refusal is final; the stream is
// ending and takes no further candidate.

#include <cstddef>
#include <string>
#include <vector>

class cRemoteCandidates
{
public:
    // Well above what a real server sends (tens), far below what costs
    // memory worth noticing.
    static constexpr size_t kMaxPerStream = 100;
    // The longest candidate text the main board's publisher ever kept.
    static constexpr size_t kMaxText = 1534;

    enum class Verdict {
        Kept,    // pending until Drain
        TooMany, // the kMaxPerStream + 1st candidate (or any after a refusal)
        TooLong, // a text of more than kMaxText characters
    };

    struct Candidate
    {
        unsigned mline;
        std::string text;
    };

    Verdict Take(unsigned mline, const std::string& text);
    // The candidates kept since the last Drain, in arrival order.
    std::vector<Candidate> Drain();
    // Candidates kept so far (drained or not).
    size_t Taken() const { return mTaken; }

private:
    size_t mTaken = 0;
    bool mbRefused = false;
    std::vector<Candidate> mPending;
};
