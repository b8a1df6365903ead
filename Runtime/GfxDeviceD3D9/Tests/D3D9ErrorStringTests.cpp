/*
 * Checks the text returned for known Direct3D 9 result codes and the fallback text for unknown
 * ones.
 */
#include <gtest/gtest.h>
#include "Runtime/GfxDeviceD3D9/D3D9ErrorStrings.h"

TEST(D3D9ErrorStrings, NamesKnownCodesAndFormatsUnknownOnes)
{
    struct Case
    {
        uint32_t code;
        const char* text;
    };
    // The fallback prints upper-case hex without leading zeros, so 0x1234 does not become
    // 0x00001234.
    const Case cases[] = {
        {0x88760868u, "device lost"},
        {0x88760869u, "device not reset"},
        {0x8876086Cu, "invalid call"},
        {0x0876086Fu, "no mipmap autogen"}, // a success code with a name of its own
        {0x00000000u, "S_OK"},
        {0x8007000Eu, "out of memory"},
        {0x1234u, "unknown error, code 0x1234"},
        {0xFFFFFFFFu, "unknown error, code 0xFFFFFFFF"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, GetD3D9ErrorString(c.code)) << std::hex << c.code;
}
