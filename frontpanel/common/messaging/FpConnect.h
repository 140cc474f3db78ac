#pragma once
// The one way the front-panel programs check a group of connections: each
// FpConnect makes one connection (QObject::connect's arguments as they
// are) and folds its result into `ok`, which stays false once any
// connection of the group failed; the group then reports its failure once.
//
//     bool ok = true;
//     FpConnect(ok, button, &QPushButton::clicked, this, &cPage::sltExit);
//     FpConnect(ok, timer, &QTimer::timeout, this, [this] { Tick(); });
//     if (!ok)
//         std::printf("ZEV_ERROR : Could not make sig/slot connect in ...\n");
//
// FpConnectDirect makes a direct connection: for wiring whose signals pass
// pointers into their sender, which must be used before the sender goes on.

#include <QObject>

#include <utility>

template <typename... Args>
void FpConnect(bool& ok, Args&&... args)
{
    ok = static_cast<bool>(QObject::connect(std::forward<Args>(args)...)) && ok;
}

template <typename Sender, typename Signal, typename Receiver, typename Slot>
void FpConnectDirect(bool& ok, Sender* sender, Signal signal, Receiver* receiver, Slot slot)
{
    FpConnect(ok, sender, signal, receiver, slot, Qt::DirectConnection);
}
