#pragma once
// Ownership of a CZMQ socket by the messaging core's classes: a member of
// type MqSockPtr destroys its socket when it is reset or goes out of scope.

#include <memory>

typedef struct _zsock_t zsock_t;

struct MqSockCloser
{
    void operator()(zsock_t* sock) const;
};

using MqSockPtr = std::unique_ptr<zsock_t, MqSockCloser>;
