#pragma once
// Layout of a simulated board's image file. The file is mapped shared by every
// process of the board; all records are plain data at fixed offsets so a
// process built from the same sources reads what another wrote. Change the
// layout only together with kSimImageVersion.
//
//   header | slot table | fault table | command ring | access-log ring | state heap
//
// Each device of the board (the logic, an I2C bus, a chip behind it, the GPIO
// tree, a /dev/mem window set ...) owns one slot; its model keeps its state in
// its own block of the heap (stateOffset/stateSize), laid out by the model.

#include <cstdint>
#include <pthread.h>

constexpr char kSimImageMagic[8] = {'U', 'N', 'I', 'T', 'S', 'I', 'M', '1'};
constexpr uint32_t kSimImageVersion = 1;
constexpr uint32_t kSimMaxSlots = 96;
constexpr uint32_t kSimMaxFaults = 64;
constexpr uint32_t kSimCommandRing = 64;
constexpr uint32_t kSimLogRing = 65536; // entries, a power of two
constexpr uint32_t kSimHeapSize = 4u << 20;
constexpr uint32_t kSimProfileText = 16384;
constexpr uint32_t kSimNodeLen = 64;
constexpr uint32_t kSimModelLen = 24;

// Access-log operations.
enum SimOp_e : uint8_t {
    SimOp_Open = 1,
    SimOp_Close = 2,
    SimOp_Read = 3,   // register/memory read, device read
    SimOp_Write = 4,  // register/memory write, device write
    SimOp_Ioctl = 5,  // a request the model logs as a whole
    SimOp_Command = 6,
    SimOp_Input = 7,  // a change made from outside the board (simboard set)
};

// Which operations a fault matches.
enum SimFaultOps_e : uint8_t {
    SimFault_Read = 1,
    SimFault_Write = 2,
    SimFault_Open = 4,
    SimFault_Any = 7,
};

// Slot flags.
enum SimSlotFlags_e : uint32_t {
    SimSlot_Used = 1,
    SimSlot_Absent = 2, // the device does not answer (open fails, I2C NACK)
};

struct SimSlot_t {
    char node[kSimNodeLen];   // "/dev/zynq_fpga", "/dev/i2c-1", "/sys/class/gpio", "/dev/mem"
    int32_t address;          // bus address, window base page, or -1
    char model[kSimModelLen]; // catalogue name of the model
    uint32_t flags;           // SimSlotFlags_e
    uint32_t stateOffset;     // from the start of the heap
    uint32_t stateSize;
    uint32_t reserved[5];
};

struct SimFault_t {
    int32_t slot;        // -1: free entry
    int64_t address;     // -1: any address of the slot
    uint8_t ops;         // SimFaultOps_e
    uint8_t reserved[3];
    int32_t remaining;   // accesses still to fail; -1 = until cleared
    int32_t error;       // errno the access fails with
};

struct SimCommand_t {
    uint64_t seq;       // access-log sequence number of the command
    int32_t status;     // status returned to the caller
    int32_t reserved;
    char text[240];     // arguments joined by blanks, truncated
};

struct SimLogEntry_t {
    uint64_t seq;       // 1, 2, ... across the whole board
    uint64_t timeNs;    // monotonic time of the accessing process
    int32_t pid;
    uint16_t slot;      // 0xFFFF: no slot (command, failed open)
    uint8_t op;         // SimOp_e
    uint8_t dataLen;    // bytes kept in data (at most 24)
    uint32_t address;   // register number, bus address, window offset ...
    int32_t result;     // 0 or the errno the access failed with
    uint32_t totalLen;  // bytes the access moved
    uint8_t data[24];   // the first bytes moved (little-endian words)
};
static_assert(sizeof(SimLogEntry_t) == 64, "log entry is one cache line");

struct SimImageHeader_t {
    char magic[8];
    uint32_t version;
    uint32_t headerSize;
    uint64_t totalSize;
    char board[16];          // "main", "card"
    pthread_mutex_t mutex;   // robust, process-shared: one lock per access
    uint64_t nextSeq;        // next access-log sequence number
    uint32_t heapUsed;
    uint32_t activeFaults;   // entries in use in the fault table (fast path)
    uint32_t nextCommand;    // command ring write index
    uint32_t accessLog;      // 1: accesses are written to the log ring; 0: only numbered
    uint32_t reserved[6];
    char profile[kSimProfileText]; // the profile the board was created from
};

struct SimImage_t {
    SimImageHeader_t header;
    SimSlot_t slots[kSimMaxSlots];
    SimFault_t faults[kSimMaxFaults];
    SimCommand_t commands[kSimCommandRing];
    SimLogEntry_t log[kSimLogRing];
    alignas(64) uint8_t heap[kSimHeapSize];
};
