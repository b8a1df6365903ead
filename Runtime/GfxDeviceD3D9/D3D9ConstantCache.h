#pragma once
// A shadow of one stage's 256 float constant registers: writes that change nothing are dropped,
// changed registers are queued as ranges (consecutive writes merge into one) and sent together
// before a draw.
#include <cstdint>
#include <vector>

class D3D9ConstantCache
{
public:
    static const int kRegisterCount = 256;

    // Stores `count` registers of four floats from `first`; registers past the last are refused
    // (false, nothing stored).
    bool Set(int first, const float* values, int count);
    // Calls send(first, values, count) once per queued range, then marks them as sent.
    template<class Send> void Flush(Send&& send)
    {
        for (const Range& range : m_Dirty)
        {
            send(range.first, &m_Values[range.first][0], range.end - range.first);
            for (int i = range.first; i < range.end; ++i)
                m_State[i] = kSent;
        }
        m_Dirty.clear();
    }
    // The API's registers are unknown (after a reset or another user of the device): the next
    // write of any register is sent.
    void Invalidate();

private:
    enum : uint8_t
    {
        kUnknown = 0,
        kSent = 1,  // the API holds the stored value
        kQueued = 3 // changed, waiting in a range
    };
    struct Range
    {
        int first, end;
    };
    float m_Values[kRegisterCount][4] = {};
    uint8_t m_State[kRegisterCount] = {};
    std::vector<Range> m_Dirty;
};
