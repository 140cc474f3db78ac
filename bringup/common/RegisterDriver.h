#pragma once
// The register driver /dev/zynq_fpga as the bring-up tools use it: one
// whole-word read or write per call, through the platform seam. Nothing is
// printed here; on failure errno is left as the driver set it, so each tool
// reports in its own words.

#include <cstdint>

class cRegisterDriver
{
public:
    cRegisterDriver() = default;
    ~cRegisterDriver() { Close(); }
    cRegisterDriver(const cRegisterDriver&) = delete;
    cRegisterDriver& operator=(const cRegisterDriver&) = delete;

    // Opens the driver read/write: 0, or -1 with errno set.
    int Open();
    void Close();
    bool IsOpen() const { return miFd >= 0; }

    // Request 0: 0 on success, 1 on failure (errno set, *value 0).
    int Read(int32_t map, uint32_t* value);
    // Request 1: 0 on success, 1 on failure (errno set).
    int Write(int32_t map, uint32_t value);

private:
    int miFd = -1;
};
