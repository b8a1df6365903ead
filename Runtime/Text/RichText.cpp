/*
 * Turns markup such as bold, colour, size and quad tags in UTF-16 text into a list of format
 * changes, each with its position and length in the text. ParseRichText scans for "<" and hands
 * each one to ParseRichTextTag, which tries the known names and reads any value or quad
 * attributes. The collected records are then checked for proper nesting, and a single mismatch
 * discards them all, so badly nested markup yields no formatting. ParseRichTextColor also serves
 * callers that have only a colour value.
 */
#include "Runtime/Text/RichText.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "Runtime/Text/TextPixelSize.h"

namespace
{
// A tag name, in lower case because the text is lowered before it is compared, and the flags that
// a record of this tag starts with.
struct RichTextTagName
{
    const char* name;
    int flags;
};

// Tried in this order; "x", "y", "width" and "height" only serve as quad attributes and as tag
// names make a closing record that matches nothing.
const RichTextTagName kRichTextTags[] = {
    {"b", kFormatBold},        {"i", kFormatItalic},          {"color", kFormatColor},
    {"size", kFormatSize},     {"material", kFormatMaterial}, {"quad", kFormatQuad},
    {"x", kFormatClosing},     {"y", kFormatClosing},         {"width", kFormatClosing},
    {"height", kFormatClosing}};

// A colour name, in lower case because ParseRichTextColor lowers its input before the search.
struct RichTextColorName
{
    const char* name;
    uint32_t rgba; // 0xRRGGBBAA
};

const RichTextColorName kRichTextColors[] = {
    {"red", 0xff0000ff},       {"cyan", 0x00ffffff},   {"blue", 0x0000ffff},   {"darkblue", 0x0000a0ff},
    {"lightblue", 0xadd8e6ff}, {"purple", 0x800080ff}, {"yellow", 0xffff00ff}, {"lime", 0x00ff00ff},
    {"fuchsia", 0xff00ffff},   {"white", 0xffffffff},  {"silver", 0xc0c0c0ff}, {"black", 0x000000ff},
    {"orange", 0xffa500ff},    {"brown", 0xa52a2aff},  {"maroon", 0x800000ff}, {"green", 0x008000ff},
    {"olive", 0x808000ff},     {"navy", 0x000080ff},   {"teal", 0x008080ff},   {"aqua", 0x00ffffff},
    {"magenta", 0xff00ffff},   {"grey", 0x808080ff}};

// A code unit compared by its low byte, ASCII capitals lowered.
char FoldedTagByte(char16_t unit)
{
    char c = static_cast<char>(unit & 0xff);
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool TextContinuesWith(const char16_t* text, int length, int at, const char* name)
{
    // This is a prefix test only: "b" also matches at the start of "black", so callers must check
    // the character after the name. Text that ends before the name does is no match.
    for (int k = 0; name[k] != 0; ++k)
        if (at + k >= length || FoldedTagByte(text[at + k]) != name[k])
            return false;
    return true;
}

uint8_t HexPairToByte(char high, char low)
{
    const int8_t a = static_cast<int8_t>(high);
    const int8_t b = static_cast<int8_t>(low);
    // The digit's excess over its true value is a multiple of 16, so it falls out of the byte
    // after the shift. '8' is 56, and 56 * 16 = 0x380 leaves 0x80; 'a' is 97 - 7 = 90, and 0x5A0
    // leaves 0xA0.
    const int h = a < 58 ? a : a - 7;
    // The low digit needs its exact value, so digits, capitals and small letters each have their
    // own base: '7' gives 7, 'F' and 'f' both give 15. Characters are not checked for being
    // hexadecimal.
    const int l = b < 58 ? b - 48 : (b <= 90 ? b - 55 : b - 87);
    return static_cast<uint8_t>((h * 16) | (l & 0xff));
}

// The value after "=" up to ">", the end of the text or (for quad attributes) a space; the scan
// position ends on that character. Quotes around a value longer than two characters go.
std::string ReadRichTextValue(const char16_t* text, int length, int& at, bool stopAtSpace)
{
    std::string value;
    // Without "=" the value is empty and the position stays put, so a bare "<color>" ends up
    // white.
    if (at >= length || text[at] != u'=')
        return value;
    ++at;
    while (at < length && text[at] != u'>' && !(stopAtSpace && text[at] == u' '))
        value.push_back(static_cast<char>(text[at++] & 0xff));
    // The quotes must be the same at both ends: 'red' in single quotes becomes red, while a
    // mismatched pair stays in the value.
    if (value.size() > 2 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

void ReadQuadAttributes(const char16_t* text, int length, int& at, TextFormatChange& change)
{
    while (at < length && text[at] != u'>')
    {
        const RichTextTagName* matched = nullptr;
        for (const RichTextTagName& tag : kRichTextTags)
        {
            const int nameLength = static_cast<int>(std::strlen(tag.name));
            // An attribute counts only when "=" follows its name directly. Anything else, the
            // spaces between attributes included, is stepped over one character at a time.
            if (TextContinuesWith(text, length, at, tag.name) && at + nameLength < length &&
                text[at + nameLength] == u'=')
            {
                matched = &tag;
                at += nameLength;
                break;
            }
        }
        if (matched == nullptr)
        {
            ++at;
            continue;
        }
        // The position ends on a space, on ">" or at the end of the text, and the outer loop
        // carries on from there. Values of names without a branch below are read and dropped.
        const std::string value = ReadRichTextValue(text, length, at, true);
        const std::string name = matched->name;
        if (name == "color")
        {
            change.flags |= kFormatColor;
            change.color = ParseRichTextColor(value.data(), static_cast<int>(value.size()));
        }
        else if (name == "size")
        {
            change.flags |= kFormatSize;
            change.size = TextPixelSize(double(std::strtol(value.c_str(), nullptr, 10)));
        }
        else if (name == "material")
        {
            change.flags |= kFormatMaterial;
            change.material = static_cast<int>(std::atol(value.c_str()));
        }
        else if (name == "x" || name == "y" || name == "width" || name == "height")
        {
            float* component = name == "x"       ? &change.quadRect.x
                               : name == "y"     ? &change.quadRect.y
                               : name == "width" ? &change.quadRect.width
                                                 : &change.quadRect.height;
            // A value that is not a number leaves the component as it was.
            std::sscanf(value.c_str(), "%f", component);
        }
    }
}

// Opening records push their flags, closing ones must match the top and pop it; at the end
// nothing may be left open.
bool RichTextNests(const std::vector<TextFormatChange>& changes)
{
    // For "<b><i></b></i>" the stack holds bold, then italic; the closing bold meets italic on top
    // and the check fails.
    std::vector<int> open;
    for (const TextFormatChange& change : changes)
    {
        if ((change.flags & kFormatClosing) == 0)
            open.push_back(change.flags);
        else if (open.empty() || open.back() != (change.flags & ~kFormatClosing))
            return false;
        else
            open.pop_back();
    }
    return open.empty();
}

// The tag starting at the "<" at index start, or false when it is ordinary text.
bool ParseRichTextTag(const char16_t* text, int length, int start, float scale, TextFormatChange& change, int& end)
{
    // The caller makes sure that a character follows "<", so reading text[at] here is in range.
    int at = start + 1;
    const bool closing = text[at] == u'/';
    if (closing)
        ++at;
    for (const RichTextTagName& tag : kRichTextTags)
    {
        const int nameLength = static_cast<int>(std::strlen(tag.name));
        // A character must follow the name, so "<b" at the very end of the text is ordinary text.
        if (!TextContinuesWith(text, length, at, tag.name) || at + nameLength >= length)
            continue;
        const char16_t next = text[at + nameLength];
        const bool isQuad = tag.flags == kFormatQuad;
        // This rejects longer words: in "<br>" the name "b" matches, but "r" follows it. Closing
        // tags take no "=" value, and only a quad may have a space after its name.
        if (!(next == u'>' || (next == u'=' && !closing) || (next == u' ' && isQuad)))
            continue;
        change = TextFormatChange();
        change.position = start;
        change.flags = tag.flags;
        at += nameLength;
        if (closing)
            change.flags |= kFormatClosing;
        else if (tag.flags == kFormatColor)
        {
            const std::string value = ReadRichTextValue(text, length, at, false);
            change.color = ParseRichTextColor(value.data(), static_cast<int>(value.size()));
        }
        else if (tag.flags == kFormatSize)
        {
            const std::string value = ReadRichTextValue(text, length, at, false);
            // The number is scaled before it is turned into a pixel size: 20 with a scale of 2
            // passes 40. A value that does not start with a number counts as 0.
            change.size = TextPixelSize(double(std::strtol(value.c_str(), nullptr, 10)) * scale);
        }
        else if (tag.flags == kFormatMaterial)
        {
            const std::string value = ReadRichTextValue(text, length, at, false);
            change.material = static_cast<int>(std::atol(value.c_str()));
        }
        else if (isQuad)
            ReadQuadAttributes(text, length, at, change);
        // An unfinished tag runs to the end of the text; stepping back keeps the end on the last
        // real character.
        if (at >= length)
            at = length - 1;
        // Both ends count: "<b>" starting at 5 ends at 7 and has length 3.
        change.length = at - start + 1;
        end = at;
        return true;
    }
    return false;
}
}

ColorRGBA32 ParseRichTextColor(const char* value, int length)
{
    std::string text(value, static_cast<size_t>(length));
    if (!text.empty() && text[0] == '#')
    {
        // The short forms double each digit: "#f80" becomes "#ff8800", which is (255, 136, 0) with
        // alpha 255, and "#f80c" gains alpha 204.
        if (text.size() == 4 || text.size() == 5)
        {
            std::string wide = "#";
            for (size_t k = 1; k < text.size(); ++k)
                wide += std::string(2, text[k]);
            text = wide;
        }
        if (text.size() == 7)
            return ColorRGBA32(HexPairToByte(text[1], text[2]), HexPairToByte(text[3], text[4]),
                               HexPairToByte(text[5], text[6]), 255);
        if (text.size() == 9)
            return ColorRGBA32(HexPairToByte(text[1], text[2]), HexPairToByte(text[3], text[4]),
                               HexPairToByte(text[5], text[6]), HexPairToByte(text[7], text[8]));
        // A "#" value of another length gives white, as an unknown name does below.
        return ColorRGBA32(255, 255, 255, 255);
    }
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    // Names must match in full. The packed value is split from the top byte down: orange,
    // 0xffa500ff, gives (255, 165, 0, 255).
    for (const RichTextColorName& color : kRichTextColors)
        if (text == color.name)
            return ColorRGBA32(static_cast<uint8_t>(color.rgba >> 24), static_cast<uint8_t>(color.rgba >> 16),
                               static_cast<uint8_t>(color.rgba >> 8), static_cast<uint8_t>(color.rgba));
    return ColorRGBA32(255, 255, 255, 255);
}

std::vector<TextFormatChange> ParseRichText(const char16_t* text, int length, float scale)
{
    std::vector<TextFormatChange> changes;
    for (int i = 0; i < length; ++i)
    {
        if (text[i] != u'<' || i + 1 >= length)
            continue;
        TextFormatChange change;
        int end = i;
        if (!ParseRichTextTag(text, length, i, scale, change, end))
            continue;
        changes.push_back(change);
        // A quad has no text inside it, so it is closed at once by a copy with the same flags and
        // length 0, which satisfies the nesting check. A written "</quad>" therefore finds nothing
        // to close and voids the markup.
        if (change.flags == kFormatQuad || ((change.flags & kFormatQuad) && !(change.flags & kFormatClosing)))
        {
            TextFormatChange closing = change;
            closing.flags |= kFormatClosing;
            closing.length = 0;
            changes.push_back(closing);
        }
        // The scan resumes after the tag, so a "<" inside a value starts no tag. When no tag was
        // recognised it moves on by one character, and "<<b>" still finds the bold tag.
        i = end;
    }
    if (!RichTextNests(changes))
        changes.clear();
    return changes;
}
