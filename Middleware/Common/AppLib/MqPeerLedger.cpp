#include "MqPeerLedger.h"

#include "MqSock.h"

#include <sys/socket.h>

size_t cMqPeerLedger::Held(int fd) const
{
    const auto it = mAccounts.find(fd);
    ino_t inode = 0;
    if (it == mAccounts.end() || !MqSocketInode(fd, &inode) || inode != it->second.inode)
        return 0;
    return it->second.bytes;
}

cMqPeerLedger::eVerdict cMqPeerLedger::Charge(int fd, size_t bytes, bool add)
{
    ino_t inode = 0;
    if (!MqSocketInode(fd, &inode)) {
        mAccounts.erase(fd);
        return eVerdict::kIgnored;
    }
    Account& account = mAccounts[fd];
    if (account.inode != inode)
        account = Account{inode, 0, false};
    if (account.dropped)
        return eVerdict::kIgnored;
    const size_t charged = bytes + 1;
    if (!add) {
        account.bytes -= account.bytes < charged ? account.bytes : charged;
        return eVerdict::kKept;
    }
    account.bytes += charged;
    if (account.bytes <= mBudget)
        return eVerdict::kKept;
    // The descriptor was this connection's socket just above; for the
    // number to be another's here, libzmq's thread would have to close it
    // and a new socket take it in between.
    account.dropped = true;
    (void)shutdown(fd, SHUT_RDWR);
    return eVerdict::kDropped;
}
