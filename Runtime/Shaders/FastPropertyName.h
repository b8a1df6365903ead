#pragma once
// Interned shader property names. Every property ("_MainTex", "_Time", "kavri_LightColor0")
// is addressed by a 32-bit ID rather than by its text; interning happens once per distinct
// name, afterwards materials, property blocks and program parameters compare integers.
//
// IDs: -1 not initialised ("<noninit>"); 0 and above ordinary names, numbered in the order of
// first interning; 0x40000000 | i built-in vector i; 0x80000000 | i built-in matrix i;
// 0xC0000000 | i built-in texture i. Built-in IDs index straight into the device's built-in
// value block. Interning works during static initialisation (the state is created by the first
// call) and is not locked: it happens on the main thread only.
#include <cstdint>

namespace Tintral
{
struct FastPropertyName
{
    enum : uint32_t
    {
        kBuiltinTagMask = 0xC0000000u,
        kBuiltinVectorTag = 0x40000000u,
        kBuiltinMatrixTag = 0x80000000u,
        kBuiltinTextureTag = 0xC0000000u,
        kBuiltinIndexMask = 0x3FFFFFFFu
    };

    int32_t index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    void Init(const char* name);
    const char* GetName() const;
    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && (uint32_t(index) & kBuiltinTagMask) != 0; }
    bool IsBuiltinVector() const { return index != -1 && (uint32_t(index) & kBuiltinTagMask) == kBuiltinVectorTag; }
    bool IsBuiltinMatrix() const { return index != -1 && (uint32_t(index) & kBuiltinTagMask) == kBuiltinMatrixTag; }
    bool IsBuiltinTexture() const { return index != -1 && (uint32_t(index) & kBuiltinTagMask) == kBuiltinTextureTag; }
    int BuiltinIndex() const { return int(uint32_t(index) & kBuiltinIndexMask); }

    // The name with a known ID (as stored in programs, display lists and pass records).
    static FastPropertyName FromIndex(int32_t id)
    {
        FastPropertyName name;
        name.index = id;
        return name;
    }

    // CRC-32 of the name's bytes, low 28 bits.
    static uint32_t HashName(const char* name);
    // -1, then the ID of every interned name with that hash, in name order (the last wins).
    void InitFromHash(uint32_t hash);

    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
    bool operator<(const FastPropertyName& other) const { return index < other.index; }
};
}

// Scans of the built-in name lists (aliases included). False when the name is not built in.
bool FindBuiltinObjectMatrix(const char* name, int& outIndex);
bool FindBuiltinVector(const char* name, int& outIndex);
bool FindBuiltinMatrix(const char* name, int& outIndex);
bool FindBuiltinTexture(const char* name, int& outIndex);
const char* GetBuiltinObjectMatrixName(int index);
const char* GetBuiltinVectorName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinTextureName(int index);

// Frees every interned name and the lookup lists (shutdown). Interning afterwards starts over.
void CleanupFastPropertyNames();
