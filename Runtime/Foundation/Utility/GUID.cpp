/*
 * Makes random identifiers and converts them to and from 32-digit text. Init draws all 16 bytes
 * through FillRandom, which turns from getrandom to the random device when the first falls short,
 * and draws again while the result is all zero. Both text directions place digit n in word n / 8
 * at bit (n % 8) * 4, so they must change together.
 */
#include "Runtime/Foundation/Utility/GUID.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
const char kHexDigits[] = "0123456789abcdef";

int HexDigitValueOrZero(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// Fills the buffer from the kernel's random source; false when it cannot be had.
bool FillRandom(void* buffer, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // Shared by both loops: bytes that getrandom delivered are kept, and the device supplies only
    // the rest.
    size_t filled = 0;
    while (filled < size)
    {
        ssize_t got = getrandom(out + filled, size - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        filled += static_cast<size_t>(got);
    }
    if (filled == size)
        return true;

    // Kernels without getrandom: the random device serves the same pool.
    int device = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (device < 0)
        return false;
    while (filled < size)
    {
        ssize_t got = read(device, out + filled, size - filled);
        if (got <= 0)
        {
            if (got < 0 && errno == EINTR)
                continue;
            break;
        }
        filled += static_cast<size_t>(got);
    }
    close(device);
    return filled == size;
}
}

void GUID::Init()
{
    do
    {
        if (!FillRandom(data, sizeof(data)))
        {
            ErrorString("GUID::Init: the system's random source is unavailable");
            // A partial fill may have left random words behind; clearing them makes IsValid report
            // the failure.
            data[0] = data[1] = data[2] = data[3] = 0;
            return;
        }
    } while (!IsValid());
}

KavriStr GUIDToString(const GUID& guid)
{
    KavriStr text(32, '0');
    for (int word = 0; word < 4; ++word)
    {
        for (int nibble = 0; nibble < 8; ++nibble)
            text[word * 8 + nibble] = kHexDigits[(guid.data[word] >> (nibble * 4)) & 0xF];
    }
    return text;
}

GUID StringToGUID(const char* text)
{
    GUID guid;
    for (int digit = 0; digit < 32 && text[digit] != '\0'; ++digit)
    {
        uint32_t value = static_cast<uint32_t>(HexDigitValueOrZero(text[digit]));
        // For "87654321" the first digit, 8, lands in bits 0-3 and the last, 1, in bits 28-31,
        // giving 0x12345678. The OR relies on the words starting at zero.
        guid.data[digit / 8] |= value << ((digit % 8) * 4);
    }
    return guid;
}

GUID StringToGUID(const KavriStr& text) { return StringToGUID(text.c_str()); }
