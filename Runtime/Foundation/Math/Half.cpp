#include "Runtime/Foundation/Math/Half.h"

#include <mutex>

namespace
{
// Serialises concurrent first uses so that the table writes never overlap.
std::mutex s_TableMutex;
}

void FloatToHalfConverter::InitializeTables()
{
    std::lock_guard<std::mutex> lock(s_TableMutex);
    if (m_Initialized.load(std::memory_order_relaxed))
        return;

    // e is the unbiased exponent of the float; index e + 127 is its exponent field.
    for (int e = -127; e <= 128; ++e)
    {
        const int index = e + 127;
        if (e < -24)
        {
            // Too small even for a half subnormal: signed zero.
            m_Base[index] = 0;
            m_Shift[index] = 24;
        }
        else if (e < -14)
        {
            // Half subnormal: the implicit one becomes an explicit mantissa bit.
            m_Base[index] = static_cast<uint16_t>(0x400 >> (-e - 14));
            m_Shift[index] = static_cast<uint8_t>(-e - 1);
        }
        else if (e <= 15)
        {
            m_Base[index] = static_cast<uint16_t>((e + 15) << 10);
            m_Shift[index] = 13;
        }
        else if (e < 128)
        {
            // Beyond the half range: infinity, the mantissa shifted out completely.
            m_Base[index] = 0x7C00;
            m_Shift[index] = 24;
        }
        else
        {
            // Infinity and NaN keep the top ten mantissa bits.
            m_Base[index] = 0x7C00;
            m_Shift[index] = 13;
        }
    }
    m_Initialized.store(true, std::memory_order_release);
}

FloatToHalfConverter& GetFloatToHalfConverter()
{
    static FloatToHalfConverter s_Converter;
    return s_Converter;
}
