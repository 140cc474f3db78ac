/*
 * Holds remote candidates until Drain hands them over. Drain does not lower mTaken, so the limit
 * covers the whole stream, and after one refusal each later candidate gets TooMany.
 */
#include "RemoteCandidates.h"

cRemoteCandidates::Verdict cRemoteCandidates::Take(unsigned mline, const std::string& text)
{
    if (mbRefused || mTaken >= kMaxPerStream) {
        mbRefused = true;
        return Verdict::TooMany;
    }
    if (text.size() > kMaxText) {
        mbRefused = true;
        return Verdict::TooLong;
    }
    ++mTaken;
    mPending.push_back({mline, text});
    return Verdict::Kept;
}

std::vector<cRemoteCandidates::Candidate> cRemoteCandidates::Drain()
{
    std::vector<Candidate> pending;
    pending.swap(mPending);
    return pending;
}
