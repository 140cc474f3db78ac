#pragma once
// The Dolby meter program's subscriber of the application server: the
// shared preset and meter-scale reading, both topics subscribed, and the
// pages always given the speaker configuration "2.0". GUI thread only.

#include "DolbyAppServerSubscriber.h"

class cZmqSubWebBaseDolby : public cDolbyAppServerSubscriber
{
    Q_OBJECT

public:
    explicit cZmqSubWebBaseDolby(QObject* parent = nullptr);
};
