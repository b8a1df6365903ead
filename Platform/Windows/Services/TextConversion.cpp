/*
 * Wraps the engine's UTF-8 and UTF-16 converters for callers that hold raw pointers, paths or
 * fixed buffers. The functions empty their output before converting, so a null input leaves an
 * empty result and not old text. The path variants convert first and then swap the separators in
 * place.
 */
#include "Platform/Windows/Services/TextConversion.h"

#include <cstring>
#include "Runtime/Foundation/Strings/UTF8.h"

namespace
{
// Counts 16-bit units, not characters, so a surrogate pair counts as 2. The pointer must not be
// null; ConvertWideToUtf8 tests it first.
size_t WideLength(const char16_t* wide)
{
    size_t length = 0;
    while (wide[length] != 0)
        ++length;
    return length;
}
}

void ConvertWideToUtf8(const char16_t* wide, KavriStr& out)
{
    out.clear();
    if (wide != nullptr)
        ConvertUTF16toUTF8(wide, WideLength(wide), out);
}

void ConvertWidePathToUtf8(const char16_t* wide, KavriStr& out)
{
    ConvertWideToUtf8(wide, out);
    for (char& c : out)
    {
        // Bytes of a multi-byte UTF-8 character are 0x80 or above, so this test cannot hit a part
        // of one.
        if (c == '\\')
            c = '/';
    }
}

void ConvertWideToNarrow(const char16_t* wide, size_t count, KavriStr& out, unsigned codePage)
{
    out.clear();
    if (wide == nullptr || count == 0)
        return;
    if (codePage == kCodePageSystem || codePage == kCodePageUTF8)
    {
        ConvertUTF16toUTF8(wide, count, out);
        return;
    }
    if (codePage != kCodePageASCII)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        if (wide[i] > 0x7F)
        {
            // One unit outside ASCII drops what was already collected: 0x41, 0xE9 gives "", not
            // "A".
            out.clear();
            return;
        }
        out += static_cast<char>(wide[i]);
    }
}

void ConvertUtf8ToWide(const KavriStr& utf8, KavriStr16& out)
{
    // The call below has three arguments and so picks the converter from UTF8.h, not this overload
    // again.
    out.clear();
    ::ConvertUtf8ToWide(utf8.data(), utf8.size(), out);
}

void ConvertUtf8ToWide(const char* utf8, KavriStr16& out)
{
    out.clear();
    if (utf8 != nullptr)
        ::ConvertUtf8ToWide(utf8, std::strlen(utf8), out);
}

size_t ConvertUtf8ToWideBuffer(const char* utf8, char16_t* buffer, size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return 0;
    buffer[0] = 0;
    if (utf8 == nullptr)
        return 0;
    const size_t length = std::strlen(utf8);
    // The lenient converter stops quietly at a full buffer; one unit more than the text may
    // need tells a cut-off result from a complete one.
    KavriStr16 wide(length + 1, u'\0');
    size_t count = wide.size();
    // count goes in as the room available and comes back as the units written, without a
    // terminator. "abc" needs a capacity of 4: it returns 4, while a capacity of 3 returns 0 and
    // leaves the empty string set above.
    if (!ConvertUTF8toUTF16(utf8, length, wide.data(), count) || count + 1 > capacity)
        return 0;
    std::memcpy(buffer, wide.data(), count * sizeof(char16_t));
    buffer[count] = 0;
    return count + 1;
}

size_t ConvertUtf8PathToWideBuffer(const char* utf8, char16_t* buffer, size_t capacity)
{
    const size_t written = ConvertUtf8ToWideBuffer(utf8, buffer, capacity);
    // After a failure written is 0, so the loop does not touch a buffer that may be null.
    for (size_t i = 0; i < written; ++i)
    {
        if (buffer[i] == u'/')
            buffer[i] = u'\\';
    }
    return written;
}
