/*
 * Converts UTF-8 to UTF-16 in a buffer of one unit per byte, the most any text needs, then trims
 * it.
 */
#include "Runtime/Text/TextUtf16.h"
#include "Runtime/Foundation/Strings/UTF8.h"

std::u16string TextToUtf16(const std::string& text)
{
    std::u16string converted(text.size(), u'\0');
    size_t count = converted.size();
    if (!ConvertUTF8toUTF16(text.data(), text.size(), converted.data(), count))
        count = 0;
    converted.resize(count);
    return converted;
}
