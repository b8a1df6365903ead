/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Reading UTF-8, the first byte
 * gives the length, the caller checks that so many bytes remain, IsLegalSequence tests them and
 * DecodeSequence joins their bits; the order matters, since the last two do not know where the
 * input ends. At an illegal sequence the buffer conversion gives up, while the string conversion
 * puts in a replacement character and goes on. Writing UTF-8, surrogate pairs are joined first and
 * AppendUTF8 emits the bytes.
 */
#include "Runtime/Foundation/Strings/UTF8.h"

#include <cstdint>
#include <cstring>

namespace
{
const char32_t kReplacementCharacter = 0xFFFD;
const char32_t kMaxCodePoint = 0x10FFFF;
const char32_t kSurrogateHighStart = 0xD800, kSurrogateHighEnd = 0xDBFF;
const char32_t kSurrogateLowStart = 0xDC00, kSurrogateLowEnd = 0xDFFF;

// Number of bytes of a sequence by its first byte. Bytes 0x80-0xBF count as one-byte
// sequences here and are rejected by the legality test.
int SequenceLength(uint8_t first)
{
    if (first < 0xC0)
        return 1;
    if (first < 0xE0)
        return 2;
    if (first < 0xF0)
        return 3;
    if (first < 0xF8)
        return 4;
    if (first < 0xFC)
        return 5;
    return 6;
}

// The well-formedness test of one sequence of the given length (1 to 4; longer ones are
// never legal).
bool IsLegalSequence(const uint8_t* s, int length)
{
    if (length > 4)
        return false;
    // Each byte after the first must be a continuation byte, 0x80 to 0xBF. For length 1 the loop
    // does not run.
    for (int i = length - 1; i >= 1; --i)
    {
        if (s[i] < 0x80 || s[i] > 0xBF)
            return false;
    }
    if (length >= 2)
    {
        uint8_t second = s[1];
        switch (s[0])
        {
            // A smaller second byte makes an overlong form: E0 80 AF would decode to 0x2F, which
            // one byte already encodes.
            case 0xE0:
                if (second < 0xA0)
                    return false;
                break;
            // A larger second byte reaches the surrogates: ED A0 80 would be 0xD800.
            case 0xED:
                if (second > 0x9F)
                    return false;
                break;
            // Below 0x90 the value would be under 0x10000, which three bytes can hold.
            case 0xF0:
                if (second < 0x90)
                    return false;
                break;
            // F4 90 80 80 would be 0x110000, just past the last code point.
            case 0xF4:
                if (second > 0x8F)
                    return false;
                break;
            default:
                if (second < 0x80)
                    return false;
                break;
        }
    }
    // Refuses a continuation byte standing first, and 0xC0 and 0xC1, which could only begin
    // overlong forms of values below 0x80.
    if (s[0] >= 0x80 && s[0] < 0xC2)
        return false;
    if (s[0] > 0xF4)
        return false;
    return true;
}

// Needs a sequence that passed IsLegalSequence, since a length above 4 would index past the mask
// table. The mask strips the length bits of the first byte, then each further byte adds six bits:
// E2 82 AC gives 0x2, 0x82, then 0x20AC.
char32_t DecodeSequence(const uint8_t* s, int length)
{
    static const uint8_t kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t codePoint = s[0] & kLeadMask[length];
    for (int i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (s[i] & 0x3F);
    return codePoint;
}

// The reverse of DecodeSequence, with the shortest form for each range: 0x20AC becomes E2 82 AC.
// Surrogates are not filtered out here.
void AppendUTF8(KavriStr& output, char32_t codePoint)
{
    if (codePoint < 0x80)
    {
        output.push_back(static_cast<char>(codePoint));
    }
    else if (codePoint < 0x800)
    {
        output.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        output.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else if (codePoint < 0x10000)
    {
        output.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        output.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        output.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else
    {
        output.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        output.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        output.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        output.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}
}

bool ConvertUTF8toUTF16(const char* source, size_t sourceLength, char16_t* output, size_t& outputCount)
{
    const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
    const uint8_t* end = s + sourceLength;
    const size_t capacity = outputCount;
    size_t written = 0;

    while (s < end)
    {
        int length = SequenceLength(*s);
        // Must come before the legality test, which reads all the bytes of the sequence.
        if (length > end - s)
            break; // cut off by the end of the input: keep what was converted
        if (!IsLegalSequence(s, length))
        {
            outputCount = 0;
            return false;
        }
        char32_t codePoint = DecodeSequence(s, length);
        if (codePoint > kMaxCodePoint || (codePoint >= kSurrogateHighStart && codePoint <= kSurrogateLowEnd))
            codePoint = kReplacementCharacter;

        if (codePoint > 0xFFFF)
        {
            // A pair is written whole or not at all, so a full buffer never ends in half a
            // character.
            if (capacity - written < 2)
                break;
            // For 0x1F600 the rest is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower
            // ten, 0x200, give 0xDE00.
            codePoint -= 0x10000;
            output[written++] = static_cast<char16_t>(kSurrogateHighStart + (codePoint >> 10));
            output[written++] = static_cast<char16_t>(kSurrogateLowStart + (codePoint & 0x3FF));
        }
        else
        {
            if (written == capacity)
                break;
            output[written++] = static_cast<char16_t>(codePoint);
        }
        s += length;
    }
    outputCount = written;
    return true;
}

bool ConvertUTF16toUTF8(const char16_t* source, size_t sourceCount, KavriStr& output)
{
    output.clear();
    // Enough for the worst case: a single unit takes at most three bytes, and a pair takes four
    // for two units.
    output.reserve(sourceCount * 3);
    for (size_t i = 0; i < sourceCount; ++i)
    {
        char32_t codePoint = source[i];
        if (codePoint >= kSurrogateHighStart && codePoint <= kSurrogateHighEnd && i + 1 < sourceCount &&
            source[i + 1] >= kSurrogateLowStart && source[i + 1] <= kSurrogateLowEnd)
        {
            // D83D DE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600. The extra step of i skips the
            // low half, which would otherwise be encoded again.
            codePoint = ((codePoint - kSurrogateHighStart) << 10) + (source[i + 1] - kSurrogateLowStart) + 0x10000;
            ++i;
        }
        AppendUTF8(output, codePoint);
    }
    return true;
}

void ConvertUtf8ToWide(const char* source, size_t sourceLength, KavriStr16& output)
{
    output.clear();
    const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
    const uint8_t* end = s + sourceLength;
    // No sequence yields more units than it has bytes, and a bad byte yields one, so this is
    // enough.
    output.reserve(sourceLength);
    while (s < end)
    {
        int length = SequenceLength(*s);
        if (length > end - s || !IsLegalSequence(s, length))
        {
            // Malformed or cut off: one replacement character for the first byte, then
            // resynchronise on the next.
            output.push_back(static_cast<char16_t>(kReplacementCharacter));
            // Moves one byte, not the claimed length, so valid text after a bad first byte
            // survives: C3 41 gives U+FFFD and "A". A cut-off E2 82 gives two replacement
            // characters.
            ++s;
            continue;
        }
        char32_t codePoint = DecodeSequence(s, length);
        if (codePoint > 0xFFFF)
        {
            codePoint -= 0x10000;
            output.push_back(static_cast<char16_t>(kSurrogateHighStart + (codePoint >> 10)));
            output.push_back(static_cast<char16_t>(kSurrogateLowStart + (codePoint & 0x3FF)));
        }
        else
        {
            output.push_back(static_cast<char16_t>(codePoint));
        }
        s += length;
    }
}

KavriStr16 ConvertToWindowsPath(const char* utf8Path)
{
    KavriStr16 wide;
    ConvertUtf8ToWide(utf8Path, std::strlen(utf8Path), wide);
    // Safe on single units, because neither half of a surrogate pair can equal "/".
    for (char16_t& c : wide)
    {
        if (c == u'/')
            c = u'\\';
    }
    return wide;
}
