#pragma once
// The inputs of a procedural material as they are stored: each names an input of the material's
// package, holds its current value (four floats and a texture reference) and the range, choices
// and flags that decide how a new value is stored.
//
// Input flags: kInputNeverHint is never pushed as a hint; kInputChanged changed since the last
// push; kInputCached kept cached by the kit; kInputPushAgain must be pushed again after a load or
// a link; kInputClamped clamped to its minimum and maximum.
#include <cstdint>
#include <set>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/ObjectModel/PPtr.h"

class Texture2D;

enum SubstanceInputFlags : uint32_t
{
    kInputNeverHint = 0x1,
    kInputChanged = 0x2,
    kInputCached = 0x4,
    kInputPushAgain = 0x8,
    kInputClamped = 0x10,
};

// The property kinds reported to scripts that the material itself looks at.
enum SubstancePropertyType : int
{
    kPropertyEnumeration = 7,
    kPropertyTexture = 8,
};

// The kit's input types: 0 to 3 one to four floats, 4 one int, 8 to 10 two to four ints, 5 an
// image.
enum SubstanceInternalType : int
{
    kInternalFloat1 = 0,
    kInternalFloat4 = 3,
    kInternalInt1 = 4,
    kInternalImage = 5,
    kInternalInt2 = 8,
    kInternalInt4 = 10,
};

// Four floats and a Texture2D (for image inputs).
struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SubstanceEnumItem
{
    int value = 0;
    KavriStr text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SubstanceInput
{
    KavriStr name;
    KavriStr label;
    KavriStr group;
    int type = 1;
    SubstanceValue value;
    int internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    std::vector<KavriStr> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0;
    uint32_t flags = kInputPushAgain;
    std::set<uint32_t> alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t linkedIdentifier = 0; // the input's UID in the linked data; not stored

    static const char* GetTypeString() { return "SubstanceInput"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Components of a kit input type: 1 to 4 for the float and int types, 0 for the others.
int InputComponentCount(int internalType);
bool IsIntInternalType(int internalType);

// Linear search by exact name; null when no input has it.
SubstanceInput* FindInput(std::vector<SubstanceInput>& inputs, const char* name);
const SubstanceInput* FindInput(const std::vector<SubstanceInput>& inputs, const char* name);

// Truncation toward zero, saturating at the ends of int; NaN gives 0.
int SaturatingTruncate(float v);

// Brings a value into what the input accepts: an enumeration keeps a value one of its items
// has, else takes its first item's; ints are rounded (truncating v + 0.5); with kInputClamped
// every component is held within the input's range.
void ClampInputValue(const SubstanceInput& input, float value[4]);

// Clamps `value` and stores it into the input. A texture input stores the reference and counts
// as changed always; any other stores the components of its type when they differ. Returns
// whether the input changed (its kInputChanged flag is then set).
bool StoreInputValue(SubstanceInput& input, SubstanceValue value);
