#pragma once
// The streaming state the hardware manager reports once a second; it
// arrives with the streaming state, and the 1 s step does nothing yet.
//
// Process-wide singleton (cSingleton); reactor thread only.

template <class T> class cSingleton;

namespace rackd {

class cStreamHandler
{
public:
    static cStreamHandler* GetInstance();
    static cStreamHandler* Existing();
    static void DeleteInstance();
    cStreamHandler(const cStreamHandler&) = delete;
    cStreamHandler& operator=(const cStreamHandler&) = delete;

    // The 1 s step.
    void Process();

private:
    friend class cSingleton<cStreamHandler>;
    cStreamHandler() = default;
};

} // namespace rackd
