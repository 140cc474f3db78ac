#include "MqPeerLedger.h"

#include <sys/socket.h>
#include <sys/stat.h>

namespace {

// The inode of the socket on fd; false when fd is no socket (closed, or
// reused for a file since the message was queued).
bool SocketInode(int fd, ino_t* inode)
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    *inode = st.st_ino;
    return true;
}

} // namespace

size_t cMqPeerLedger::Held(int fd) const
{
    const auto it = mAccounts.find(fd);
    ino_t inode = 0;
    if (it == mAccounts.end() || !SocketInode(fd, &inode) || inode != it->second.inode)
        return 0;
    return it->second.bytes;
}

cMqPeerLedger::eVerdict cMqPeerLedger::Charge(int fd, size_t bytes, bool add)
{
    ino_t inode = 0;
    if (!SocketInode(fd, &inode)) {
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
