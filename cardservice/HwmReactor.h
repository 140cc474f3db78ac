#pragma once
// The card hardware manager's reactor: one text SUB socket connected to
// every publisher it listens to, and the program's timers. Process-wide
// (cSingleton); main thread only.

#include "MqReactor.h"
#include "Singleton.h"

namespace cardd {

class cHwmReactor : public MqReactor
{
public:
    static cHwmReactor* GetInstance();
    static void DeleteInstance();

private:
    friend class cSingleton<cHwmReactor>;
    cHwmReactor() = default;
    ~cHwmReactor() override = default;
};

} // namespace cardd
