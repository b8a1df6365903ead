/*
 * Turns error codes into text and expands message templates. The template is read once from left
 * to right: plain characters are copied, escapes are replaced, and numbered inserts take their
 * argument either directly as text or through FormatNumber. Whatever cannot be inserted is copied
 * back from the template, so a bad insert stays visible in the result instead of failing the whole
 * call.
 */
#include "Platform/Windows/Crash/ErrorText.h"

#include <cstdio>
#include <cstring>
#include "Runtime/Foundation/Strings/StringFormat.h"

KavriStr GetSystemErrorMessage(int code)
{
    // strerrordesc_np answers null for a code the system has no text for, where strerror
    // would make one up.
    const char* text = strerrordesc_np(code);
    if (text == nullptr)
        return Format("Unknown error [%i]", code);
    return KavriStr(text);
}

namespace
{
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A printf specification of flags, width and one conversion letter, all ASCII.
bool FormatNumber(const KavriStr& specification, uint64_t value, KavriStr16& out)
{
    if (specification.empty())
        return false;
    const char conversion = specification.back();
    const KavriStr flagsAndWidth = specification.substr(0, specification.size() - 1);
    // Refusing '*', '.' and length letters ensures that the built format consumes exactly the one
    // value passed to snprintf.
    if (flagsAndWidth.find_first_not_of("-+ #0123456789") != KavriStr::npos)
        return false;
    // "08x" becomes "%08llx"; the added "ll" matches the 64-bit casts below.
    const KavriStr format = "%" + flagsAndWidth + "ll" + conversion;
    char buffer[128];
    int length;
    switch (conversion)
    {
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            length = std::snprintf(buffer, sizeof(buffer), format.c_str(), static_cast<unsigned long long>(value));
            break;
        case 'd':
        case 'i': length = std::snprintf(buffer, sizeof(buffer), format.c_str(), static_cast<long long>(value)); break;
        default: return false;
    }
    // snprintf returns the length it needed, so a width of 128 or more is refused here rather than
    // cut.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(buffer))
        return false;
    for (int i = 0; i < length; ++i)
        out += static_cast<char16_t>(buffer[i]);
    return true;
}
}

KavriStr16 FormatMessageString(const char16_t* format, std::initializer_list<FormatMessageArgument> arguments)
{
    KavriStr16 out;
    if (format == nullptr)
        return out;
    const FormatMessageArgument* argumentList = arguments.begin();
    const size_t argumentCount = arguments.size();
    for (const char16_t* at = format; *at != 0;)
    {
        if (*at != u'%')
        {
            out += *at++;
            continue;
        }
        const char16_t* insertStart = at++;
        const char16_t c = *at;
        if (c == 0)
        {
            // A lone '%' at the end of the template is kept.
            out += u'%';
            break;
        }
        if (c == u'0')
            break;
        if (!IsDigit(c))
        {
            ++at;
            switch (c)
            {
                case u'n': out += u'\n'; break;
                case u'r': out += u'\r'; break;
                case u't': out += u'\t'; break;
                case u'b': out += u' '; break;
                default: out += c; break; // "%%", "%.", "%!" and the like give the character
            }
            continue;
        }

        // Takes two digits at most: "%123" is argument 12 followed by a plain '3'.
        size_t index = static_cast<size_t>(*at++ - u'0');
        if (IsDigit(*at))
            index = index * 10 + static_cast<size_t>(*at++ - u'0');
        KavriStr specification = "s";
        if (*at == u'!')
        {
            // Without a closing '!' the position does not move, so the '!' is later copied as
            // ordinary text and the insert counts as "s".
            const char16_t* end = at + 1;
            while (*end != 0 && *end != u'!')
                ++end;
            if (*end == u'!')
            {
                specification.clear();
                // A character outside ASCII becomes '?', which no accepted specification contains,
                // so the insert is left as written.
                for (const char16_t* p = at + 1; p < end; ++p)
                    specification += *p < 0x80 ? static_cast<char>(*p) : '?';
                at = end + 1;
            }
        }

        bool inserted = false;
        if (index >= 1 && index <= argumentCount)
        {
            const FormatMessageArgument& argument = argumentList[index - 1];
            if (argument.text != nullptr && specification == "s")
            {
                out += argument.text;
                inserted = true;
            }
            else if (argument.text == nullptr)
            {
                // A number needs an explicit conversion: a bare "%1" arrives here as "s", which
                // FormatNumber refuses.
                inserted = FormatNumber(specification, argument.number, out);
            }
        }
        // Copies from the '%' up to the current position, including a closed "!fmt!".
        if (!inserted)
            out.append(insertStart, at);
    }
    return out;
}
