#pragma once
// The base of the back-ends' GPU program objects. A program is usable once its back-end has
// created it (status 0); programs for another renderer or platform stay placeholders that are
// never usable.
#include <cstdint>

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    bool IsSupported() const { return m_Status == 0; }
    int32_t GetStatus() const { return m_Status; }
    uint32_t GetFlags() const { return m_Flags; }

protected:
    int32_t m_Status = -1; // -1 until the back-end succeeds
    uint32_t m_Flags = 0;
};
