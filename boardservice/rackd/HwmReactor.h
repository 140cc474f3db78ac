#pragma once
// The hardware manager's reactor: one loop serving the string subscriptions
// and the periodic steps.
//
// Process-wide singleton (cSingleton); main thread only.

#include "MqReactor.h"

template <class T> class cSingleton;

namespace rackd {

class cHwmReactor : public MqReactor
{
public:
    // Null when the loop or its sockets could not be made.
    static cHwmReactor* GetInstance();
    static cHwmReactor* Existing();
    static void DeleteInstance();

private:
    friend class cSingleton<cHwmReactor>;
    cHwmReactor() = default;
    ~cHwmReactor() override = default;
};

} // namespace rackd
