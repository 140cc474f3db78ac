#pragma once
// Log call sites of the SFP classes: failures with the prefix "SFP_ERROR : "
// at Critical level, progress with "SFP   : " and change reports with
// "SfpChange : " at Info level. Used inside members of classes that have the
// static mpLogger and mLogLevel (or locals of those names).

#include "LogSite.h"

#define SFP_ERROR(format, ...) SITE_PLOG(MsgLevel_Critical, Critical, "SFP_ERROR : ", format, ##__VA_ARGS__)
// An error about a request from outside (the application server's), which
// a peer can send without end: at its call site's rate (LogRate.h).
#define SFP_ERROR_LIMITED(format, ...) \
    SITE_PLOG_LIMITED(MsgLevel_Critical, Critical, "SFP_ERROR : ", format, ##__VA_ARGS__)
#define SFP_INFO(format, ...) SITE_PLOG(MsgLevel_Info, Info, "SFP   : ", format, ##__VA_ARGS__)
#define SFP_CHANGE(format, ...) SITE_PLOG(MsgLevel_Info, Info, "SfpChange : ", format, ##__VA_ARGS__)
