#pragma once
// Request of the preset and favourites pages: "FpPresetRecall"
// {"PresetId":n} to the application server. The identifier travels as a
// signed 32-bit integer; a record whose identifier does not fit is refused
// (logged, not sent) rather than cut to another preset's number. Failures
// are Error records of the process Logger. GUI thread only.

#include "JsonPublishWeb.h"
#include "LogSite.h"

struct PresetRecall_s;

class cJpwPresetRecall : public cJsonPublishWeb, public cLogSite<cJpwPresetRecall>
{
    Q_OBJECT

public:
    explicit cJpwPresetRecall(QObject* parent = nullptr);

    void PublishPresetRecall(const PresetRecall_s* pRecall);
};
