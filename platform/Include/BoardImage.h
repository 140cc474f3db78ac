#pragma once
// One simulated board's image file, mapped into this process. Several
// processes map the same file; every access to the board takes the lock in the
// file (cBoardImage::cLock), so a register write of one program and a read of
// another never interleave, exactly as the kernel driver serialises them.

#include "SimImageLayout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cSimProfile;

class cBoardImage
{
public:
    // The image file of a board under the run root:
    // UnitPath("/run/shm/sim/<board>.board").
    static std::string DefaultPath(const std::string& board);
    // A board name that names a file in the board folder: 1 to 15
    // characters, no '/' and no "..". Names from a profile, the command line
    // or UNIT_SIM_BOARD are checked with it before they become paths.
    static bool ValidBoardName(const std::string& board);

    // Builds a new image from a parsed profile and publishes it at path. With
    // replace false an existing image is kept and the call fails (EEXIST) -
    // two processes that race to create the same board end up sharing the one
    // that was published first. Null with an error text on failure.
    static std::unique_ptr<cBoardImage> Create(const std::string& path, const cSimProfile& profile,
                                               bool replace, std::string* error);
    // Maps an existing image; null with an error text when it is missing,
    // was written by another layout version, or is damaged: every slot's
    // state, fault, command and log entry is checked to lie within its
    // bounds, and the lock must be taken within 5 s ("damaged board image
    // <path>: <fault>", errno EINVAL). A new image is created 0600, 0660 in a
    // set-group-id folder.
    static std::unique_ptr<cBoardImage> Attach(const std::string& path, std::string* error);

    ~cBoardImage();
    cBoardImage(const cBoardImage&) = delete;
    cBoardImage& operator=(const cBoardImage&) = delete;

    // The exit status of a program that cannot go on with its simulated
    // board (damaged, stuck or unusable): EX_SOFTWARE of sysexits.h. Such a
    // program ends with the reason on standard error and this status, never
    // with a signal or a core dump.
    static constexpr int kUnusableStatus = 70;

    // Holds the board's lock (robust: a process that died holding it does not
    // block the board). A lock not taken within 5 s ends the process with
    // kUnusableStatus and the reason on standard error: it is never waited on
    // for ever.
    class cLock
    {
    public:
        explicit cLock(cBoardImage& image);
        ~cLock();
        cLock(const cLock&) = delete;
        cLock& operator=(const cLock&) = delete;

    private:
        cBoardImage& mImage;
    };

    const std::string& Path() const { return msPath; }
    std::string Board() const;
    std::string ProfileText() const;
    SimImage_t& Raw() { return *mpImage; }

    // Slots (the table is fixed once the image is created; no lock needed).
    int SlotCount() const;
    const SimSlot_t& Slot(int slot) const { return mpImage->slots[slot]; }
    // Exact node, and address unless address is -1. -1 when none.
    int FindSlot(const char* node, int64_t address = -1) const;
    // The slot serving a path: the slot whose node equals path, or is a
    // directory above it (rest gets the part below). Address -1 slots only.
    int FindSlotForPath(const char* path, std::string* rest) const;
    void* State(int slot);
    bool IsAbsent(int slot) const;

    // Everything below takes the lock itself unless it says "lock held".
    void SetAbsent(int slot, bool absent);
    // Fails the next `count` matching accesses (-1: until cleared) with err.
    // Returns the fault's index, -1 when the table is full, count is
    // neither -1 nor positive, ops holds no or unknown operations, or the
    // slot does not exist.
    int AddFault(int slot, int64_t address, uint8_t ops, int32_t count, int32_t err);
    void ClearFaults();
    // Lock held. The errno the access must fail with, or 0; consumes one count.
    int TakeFault(int slot, int64_t address, uint8_t op);

    // Whether accesses are written to the access log. A new image keeps it;
    // a board that nobody watches can go without (each entry costs the
    // busiest programs a cache line and, on a disk-backed image, page
    // faults). Switched off, every access still takes its sequence number,
    // so sequence numbers and the command ring stay as they are; LogSince
    // returns only entries that were written.
    bool AccessLog() const;
    void SetAccessLog(bool on);

    // Lock held. Appends one access to the log (when the log is on); returns
    // its sequence number.
    uint64_t Append(int slot, uint8_t op, uint32_t address, const void* data, uint32_t len, int result);
    // The sequence number the next access will get.
    uint64_t NextSeq();
    // Entries with seq >= since that are still in the ring, oldest first.
    std::vector<SimLogEntry_t> LogSince(uint64_t since);
    // Lock held.
    void RecordCommand(uint64_t seq, int status, const std::string& text);
    std::vector<SimCommand_t> Commands();

private:
    cBoardImage(const std::string& path, SimImage_t* image, size_t size);
    void Lock();
    void Unlock();

    std::string msPath;
    SimImage_t* mpImage;
    size_t mSize;
};
