#include "ZmqSubWebBaseDolby.h"

namespace {

// The speaker configuration the pages are given, whatever the preset says.
const DolbyAppServerPolicy kAppServerPolicy{"2.0", true};

} // namespace

cZmqSubWebBaseDolby::cZmqSubWebBaseDolby(QObject* parent) : cDolbyAppServerSubscriber(kAppServerPolicy, parent) {}
