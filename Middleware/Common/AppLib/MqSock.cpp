#include "MqSock.h"

#include <czmq.h>

void MqSockCloser::operator()(zsock_t* sock) const
{
    zsock_destroy(&sock);
}
