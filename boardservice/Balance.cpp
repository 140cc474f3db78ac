/*
 * Keeps a copy of the balance register, publishes it when it moves and writes requested levels
 * back. RequestBalance and OnKnobTurned only leave a note in the members; the register access and
 * the publishing they lead to happen in the next Process.
 */
#include "boardservice/Balance.h"

#include "boardservice/Volume.h"

#include "FpgaBalance.h"
#include "MqAppSettings.h"
#include "MqNames.h"
#include "Singleton.h"
#include "StateSink.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <exception>

namespace rackd {

Logger* cBalance::mpLogger = nullptr;
LogLevel_e cBalance::mLogLevel = MsgLevel_Info;

cBalance::cBalance()
{
    mpLogger = Logger::GetInstance();
    mpFpgaBalance = cFpgaBalance::GetInstance();
}

cBalance* cBalance::GetInstance()
{
    bool created = false;
    cBalance* p = cSingleton<cBalance>::GetOrCreate(
        [&created] {
            created = true;
            return new cBalance();
        },
        [](const char* what) { SITE_ERROR("Exception in cBalance::GetInstance%s.", what); });
    // Init runs just for the call that created the object, so later callers do not move the
    // balance back to the centre.
    if (created && p != nullptr)
        p->Init();
    return p;
}

cBalance* cBalance::Existing() { return cSingleton<cBalance>::Existing(); }
void cBalance::DeleteInstance() { cSingleton<cBalance>::Delete(); }

void cBalance::Init()
{
    if (mpFpgaBalance != nullptr)
        (void)mpFpgaBalance->SetBalance(kCentre); // a failure is logged by the register layer
}

bool cBalance::RequestBalance(uint32_t value)
{
    if (value > kMaxLevel) {
        SITE_WARN_LIMITED("Balance request %u refused: the balance is 0 to %u", value, kMaxLevel);
        return false;
    }
    // A second request before the next Process replaces the first, so only the latest is written.
    muReqBalance = value;
    mbBalanceReq = true;
    return true;
}

void cBalance::OnKnobTurned() { mbKnobTurned = true; }

void cBalance::Process()
{
    int value = 0;
    uint32_t lastRead = 0;
    if (mpFpgaBalance != nullptr && mpFpgaBalance->GetBalance(&value) == 0) {
        lastRead = uint32_t(value);
        // A turn is published even if the level reads the same. The flag stays set until a read
        // succeeds, so a failed read only delays the message.
        if (lastRead != muCurBalance || mbKnobTurned) {
            muCurBalance = lastRead;
            mbKnobTurned = false;
            PublishState();
        }
    }
    if (!mbBalanceReq)
        return;
    mbBalanceReq = false;
    // The write shows at the next read-back, which publishes it as a change.
    if (muReqBalance != lastRead && mpFpgaBalance != nullptr)
        (void)mpFpgaBalance->SetBalance(muReqBalance);
    // This still sends the level read above: with 511 read and 700 requested, 700 is written and
    // 511 published, and 700 follows once it is read back.
    PublishState();
}

void cBalance::PublishState()
{
    try {
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        w.StartObject();
        w.Key(mqappsettings::kBalanceValue);
        w.Uint(muCurBalance);
        w.Key(mqappsettings::kValueInPrcntForLeft);
        w.Uint(cVolume::HundredthsOfFullScale(muCurBalance));
        w.EndObject();
        (void)cStateSink::Current().Publish(mqnames::kTopicHwmBalance, sb.GetString());
    } catch (const std::exception& e) {
        SITE_ERROR("Exception %s", e.what());
    }
}

} // namespace rackd
