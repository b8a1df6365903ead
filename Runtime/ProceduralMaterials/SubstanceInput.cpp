/*
 * Finds a material's inputs by name and stores values in them. StoreInputValue first clamps its
 * own copy of the value, then compares it with the stored one, so the changed flag reflects what
 * the input can really hold. How many floats take part, and whether they are rounded, follows from
 * the internal type.
 */
#include "Runtime/ProceduralMaterials/SubstanceInput.h"

#include <cstring>

// An unlisted type gives 0, so clamping, comparing and copying touch no scalar.
int InputComponentCount(int internalType)
{
    switch (internalType)
    {
        case 0:
        case 4: return 1;
        case 1:
        case 8: return 2;
        case 2:
        case 9: return 3;
        case 3:
        case 10: return 4;
        default: return 0;
    }
}

bool IsIntInternalType(int internalType) { return internalType == 4 || (internalType >= 8 && internalType <= 10); }

// The pointer refers into the vector and is lost if the vector reallocates. With duplicate names
// the first one wins.
SubstanceInput* FindInput(std::vector<SubstanceInput>& inputs, const char* name)
{
    for (SubstanceInput& input : inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

const SubstanceInput* FindInput(const std::vector<SubstanceInput>& inputs, const char* name)
{
    return FindInput(const_cast<std::vector<SubstanceInput>&>(inputs), name);
}

// Truncation toward zero that saturates at the ends of int and reads NaN as 0: a stored range
// of +-3.4e38 (the default) or a script's huge value must not overflow the conversion.
int SaturatingTruncate(float v)
{
    if (!(v == v))
        return 0;
    // As a float this constant is 2147483648, one past the largest int; the next float below it,
    // 2147483520, converts normally.
    if (v >= 2147483647.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return int(-2147483647 - 1);
    return int(v);
}

namespace
{
// Returns true when the enumeration has settled the value. A value matching no item becomes the
// first item; an enumeration without items falls back to the range clamp.
bool ClampEnumeration(const SubstanceInput& input, float value[4])
{
    if (input.type != kPropertyEnumeration || input.enumValues.empty())
        return false;
    int wanted = SaturatingTruncate(value[0]);
    for (const SubstanceEnumItem& item : input.enumValues)
        if (item.value == wanted)
            return true;
    value[0] = float(input.enumValues.front().value);
    return true;
}
} // namespace

void ClampInputValue(const SubstanceInput& input, float value[4])
{
    if (ClampEnumeration(input, value))
        return;
    int components = InputComponentCount(input.internalType);
    bool clamped = (input.flags & kInputClamped) != 0;
    bool integral = IsIntInternalType(input.internalType);
    for (int i = 0; i < components; ++i)
    {
        float& v = value[i];
        if (integral)
        {
            // With a clamped range of 0 to 5, 7.6 rounds to 8 and then becomes 5. Without
            // kInputClamped it stays 8.
            int rounded = SaturatingTruncate(v + 0.5f);
            int low = SaturatingTruncate(input.minimum), high = SaturatingTruncate(input.maximum);
            if (clamped)
                rounded = rounded < low ? low : rounded > high ? high : rounded;
            v = float(rounded);
        }
        else if (clamped)
            v = input.minimum > v ? input.minimum : v > input.maximum ? input.maximum : v;
    }
}

bool StoreInputValue(SubstanceInput& input, SubstanceValue value)
{
    ClampInputValue(input, value.scalar);
    bool changed;
    if (input.type == kPropertyTexture)
    {
        input.value.texture = value.texture;
        // A texture counts as changed at each store, even if it is the same one.
        changed = true;
    }
    else
    {
        size_t bytes = sizeof(float) * size_t(InputComponentCount(input.internalType));
        // The bytes are compared after clamping: storing 9 in a 0 to 5 input that already holds 5
        // changes nothing.
        changed = std::memcmp(input.value.scalar, value.scalar, bytes) != 0;
        std::memcpy(input.value.scalar, value.scalar, bytes);
    }
    if (changed)
        input.flags |= kInputChanged;
    return changed;
}
