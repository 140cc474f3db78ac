#include "ClockSourceRequest.h"

cClockSourceRequest& cClockSourceRequest::Instance()
{
    static cClockSourceRequest request;
    return request;
}
