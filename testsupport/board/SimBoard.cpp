/*
 * Makes or attaches a board image and lets a test act on it. Create and Attach set mpImage, on
 * which slot look-ups, faults and the access log work, so one of them must succeed before those
 * calls. Install gives the plat layer a back end with its own attachment to the same path and
 * keeps a plain pointer to it, through which Input goes. Calls that name a node turn it into a
 * slot number first, a negative one meaning that there is no such device.
 */
#include "testsupport/SimBoard.h"

#include "Plat.h"
#include "PlatBackend.h"
#include "SimProfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace testsupport {

void PrintTo(const SimAccess_t& a, std::ostream* os)
{
    // A good read of 5 at 0x1a prints as "R 0x1a 0x00000005"; any non-zero result adds " failed".
    char buf[80];
    std::snprintf(buf, sizeof buf, "%c 0x%x 0x%08x%s", a.op, a.map, a.value, a.result != 0 ? " failed" : "");
    *os << buf;
}

bool cSimBoard::Create(const std::string& path, const std::string& profileText, std::string* error)
{
    cSimProfile profile;
    if (!profile.Parse(profileText, error))
        return false;
    // A refused profile has returned by now and left the former image in place, while a failure
    // here leaves mpImage null. mpBackend is not touched, so a remade board needs Install again.
    mpImage = cBoardImage::Create(path, profile, true, error);
    return mpImage != nullptr;
}

bool cSimBoard::CreateDefault(const std::string& board, std::string* error)
{
    cSimProfile profile;
    if (!cSimProfile::Default(board, &profile)) {
        *error = "no default profile for board " + board;
        return false;
    }
    std::unique_ptr<cBoardImage> image = cBoardImage::Create(cBoardImage::DefaultPath(board), profile, false, error);
    if (image == nullptr)
        return false;
    // The image is a local that ends with this call; mpImage is not set, so working on this board
    // takes an Attach to its path.
    image->SetAccessLog(false);
    return true;
}

bool cSimBoard::Attach(const std::string& path, std::string* error)
{
    mpImage = cBoardImage::Attach(path, error);
    return mpImage != nullptr;
}

cSimBackend* cSimBoard::Install()
{
    std::string error;
    std::unique_ptr<cBoardImage> own = cBoardImage::Attach(mpImage->Path(), &error);
    // InstallBackend is not reached on this path, so the back end installed earlier stays in use
    // although mpBackend is now null.
    if (!own)
        return mpBackend = nullptr;
    auto backend = std::make_unique<cSimBackend>(std::move(own));
    // Taken before the move, which leaves the unique_ptr empty. The plat layer owns the back end
    // from then on, so this pointer is good only while it stays installed.
    mpBackend = backend.get();
    plat::InstallBackend(std::move(backend));
    return mpBackend;
}

int cSimBoard::Slot(const std::string& node, int64_t address) const { return mpImage->FindSlot(node.c_str(), address); }

int cSimBoard::Input(int slot, const std::vector<std::string>& args, std::string* message)
{
    if (mpBackend == nullptr) {
        *message = "the board is not installed";
        return -1;
    }
    return mpBackend->SetInput(slot, args, message);
}

bool cSimBoard::Fault(int slot, int64_t at, uint8_t ops, int count, int err)
{
    // Stops the negative slot of an unknown node here, so the overload by node can pass its
    // look-up result on unchecked.
    return slot >= 0 && mpImage->AddFault(slot, at, ops, count, err) >= 0;
}

bool cSimBoard::Fault(const std::string& node, int64_t slotAddress, int64_t at, uint8_t ops, int count, int err)
{
    return Fault(Slot(node, slotAddress), at, ops, count, err);
}

void cSimBoard::SetAbsent(const std::string& node, int64_t address, bool absent)
{
    const int slot = Slot(node, address);
    if (slot >= 0)
        SetAbsent(slot, absent);
}

std::vector<SimAccess_t> cSimBoard::Accesses(int slot, uint64_t since)
{
    std::vector<SimAccess_t> out;
    for (const SimLogEntry_t& e : mpImage->LogSince(since)) {
        // A negative slot selects the reads and writes of every device; the cast brings slot to
        // the width of the log's field.
        if ((e.op != SimOp_Read && e.op != SimOp_Write) || (slot >= 0 && e.slot != uint16_t(slot)))
            continue;
        uint32_t value = 0;
        // Takes at most the first four bytes, in host order: 34 12 gives 0x1234 on a little-endian
        // machine. Bytes not logged stay zero.
        std::memcpy(&value, e.data, std::min<size_t>(sizeof value, e.dataLen));
        // Slot 0xFFFF in the log is handed out as -1.
        out.push_back(SimAccess_t{e.op == SimOp_Read ? 'R' : 'W', e.address, value, e.result, e.timeNs,
                                  std::vector<uint8_t>(e.data, e.data + e.dataLen), e.totalLen,
                                  e.slot == 0xFFFF ? -1 : int(e.slot), e.seq});
    }
    return out;
}

std::vector<SimAccess_t> cSimBoard::Accesses(const std::string& node, int64_t address, uint64_t since)
{
    const int slot = Slot(node, address);
    // An unknown node must end here, since Accesses(-1) would return the accesses of all slots.
    return slot < 0 ? std::vector<SimAccess_t>{} : Accesses(slot, since);
}

std::vector<SimLogEntry_t> cSimBoard::Entries(const std::string& node, int64_t address, uint64_t since)
{
    std::vector<SimLogEntry_t> out;
    const int slot = Slot(node, address);
    // Unlike Accesses, this keeps entries of any op, as they stand in the log.
    for (const SimLogEntry_t& e : mpImage->LogSince(since))
        if (slot >= 0 && e.slot == uint16_t(slot))
            out.push_back(e);
    return out;
}

} // namespace testsupport
