/*
 * Turns input values into preset text and back. The writer emits a line for each input without
 * filtering; the choice of what may be restored is made on reading, where ApplyLine checks a line
 * against the current inputs and hands accepted values to the caller's setter. The reader
 * therefore never changes an input itself. Both directions rely on the same component count per
 * kit type, so a change to one side's layout must be made on the other.
 */
#include "Runtime/ProceduralMaterials/ProceduralPresets.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Floats keep six decimals: 0.5 becomes 0.500000 and 0.0000001 becomes 0.000000. The largest float
// needs 47 characters with its sign, so 64 is enough.
void AppendValueText(KavriStr& out, const SubstanceInput& input)
{
    int components = InputComponentCount(input.internalType);
    bool integral = IsIntInternalType(input.internalType);
    char buffer[64];
    for (int i = 0; i < components; ++i)
    {
        if (integral)
            std::snprintf(buffer, sizeof(buffer), "%d", SaturatingTruncate(input.value.scalar[i]));
        else
            std::snprintf(buffer, sizeof(buffer), "%f", double(input.value.scalar[i]));
        if (i > 0)
            out += ",";
        out += buffer;
    }
}

// From `position` to the next line feed (excluded); `position` moves past it.
KavriStr ReadLine(const KavriStr& text, size_t& position)
{
    size_t end = text.find('\n', position);
    KavriStr line = text.substr(position, end == KavriStr::npos ? KavriStr::npos : end - position);
    // Without another line feed the position becomes the text's size, which ends the loop in
    // ReadPresetText.
    position = end == KavriStr::npos ? text.size() : end + 1;
    return line;
}

bool Contains(const KavriStr& line, const char* what) { return line.find(what) != KavriStr::npos; }

// All checks come before setValue, so a line sets its whole value or nothing.
bool ApplyLine(const KavriStr& line, const std::vector<SubstanceInput>& inputs, const PresetValueSetter& setValue)
{
    // Attribute values are split at commas, so a name containing one yields two entries and is
    // refused.
    std::vector<KavriStr> identifier = ReadPresetAttribute("identifier", line);
    if (identifier.size() != 1)
        return false;
    const SubstanceInput* input = FindInput(inputs, identifier[0].c_str());
    if (input == nullptr || input->name == "$normalformat" || input->name == "$outputsize")
        return false;
    std::vector<KavriStr> type = ReadPresetAttribute("type", line);
    if (type.size() != 1)
        return false;
    int parsedType = int(std::strtol(type[0].c_str(), nullptr, 10));
    if (parsedType != input->internalType || parsedType == kInternalImage)
        return false;
    std::vector<KavriStr> values = ReadPresetAttribute("value", line);
    int components = InputComponentCount(parsedType);
    // The count must match before indexing: "1,2" for a three-component input is refused, not
    // padded.
    if (components == 0 || int(values.size()) != components)
        return false;
    SubstanceValue value;
    // Text that is not a number reads as 0 and does not reject the line.
    for (int i = 0; i < components; ++i)
        value.scalar[i] = float(std::strtod(values[size_t(i)].c_str(), nullptr));
    setValue(*input, value);
    return true;
}
} // namespace

KavriStr WritePresetText(const std::vector<SubstanceInput>& inputs)
{
    KavriStr out = "<sbspresets formatversion=\"1.0\" count=\"1\">\n";
    out += " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
    char number[16];
    for (const SubstanceInput& input : inputs)
    {
        out += " <presetinput identifier=\"";
        out += input.name;
        // Printed as signed, so 4294967295 appears as -1; the reader ignores uid. The longest
        // result, -2147483648, takes 12 bytes with its terminator.
        std::snprintf(number, sizeof(number), "%d", int32_t(input.internalIdentifier));
        out += "\" uid=\"";
        out += number;
        std::snprintf(number, sizeof(number), "%d", input.internalType);
        out += "\" type=\"";
        out += number;
        out += "\" value=\"";
        AppendValueText(out, input);
        out += "\"/>\n";
    }
    out += " </sbspreset>\n";
    out += "</sbspresets>\n";
    return out;
}

std::vector<KavriStr> ReadPresetAttribute(const char* attribute, const KavriStr& line)
{
    std::vector<KavriStr> values;
    size_t at = line.find(attribute);
    if (at == KavriStr::npos)
        return values;
    size_t start = at + std::char_traits<char>::length(attribute);
    // Three characters are the least that can follow: the equals sign, the quote and one more. The
    // subtraction cannot wrap, since the match lies inside the line.
    if (line.size() - start < 3 || line.compare(start, 2, "=\"") != 0)
        return values;
    start += 2;
    size_t end = line.find('"', start);
    KavriStr text = line.substr(start, end == KavriStr::npos ? KavriStr::npos : end - start);
    KavriStr current;
    for (char c : text)
    {
        if (c == ',')
        {
            values.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    // An empty last piece is dropped but inner ones are kept: "1,,2" gives three values, "1,"
    // gives one, and an empty attribute looks the same as a missing one.
    if (!current.empty())
        values.push_back(current);
    return values;
}

bool ReadPresetText(const KavriStr& text, const std::vector<SubstanceInput>& inputs, const PresetValueSetter& setValue)
{
    size_t position = 0;
    KavriStr line = ReadLine(text, position);
    if (!Contains(line, "formatversion=\"1.0\""))
        return false;
    // Values are applied line by line, so a refused line does not undo earlier ones, and the
    // result is true even if no line was accepted.
    while (position < text.size() && !Contains(line, "/sbspreset"))
    {
        line = ReadLine(text, position);
        if (Contains(line, "presetinput"))
            ApplyLine(line, inputs, setValue);
    }
    return true;
}
