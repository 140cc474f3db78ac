#include "ZevHeartbeater.h"

#include "HeartBeater.h"

#include <QTimer>

cZevHeartbeater::cZevHeartbeater(QObject* parent) : QObject(parent)
{
    setObjectName("MainZmq");
    mpTimer = new QTimer(this);
    cHeartBeater::GetInstance();
    connect(mpTimer, &QTimer::timeout, this, &cZevHeartbeater::SendHeartbeat);
}

cZevHeartbeater::~cZevHeartbeater() = default;

void cZevHeartbeater::Init(const char* name)
{
    if (cHeartBeater* client = cHeartBeater::GetInstance()) {
        // Both report their own failures through the client's log, and the
        // timer runs either way: a monitor that comes later still gets beats.
        (void)client->SetHeartBeatJson(name, nullptr, PS_PROCESSING);
        (void)client->ConnectMqOverIpc();
    }
    mpTimer->start(kPeriodMs);
}

bool cZevHeartbeater::IsBeating() const
{
    return mpTimer->isActive();
}

void cZevHeartbeater::SendHeartbeat()
{
    if (cHeartBeater* client = cHeartBeater::GetInstance())
        (void)client->SendBeat();
}
