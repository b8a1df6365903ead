#pragma once
// The common string buffer: one constant block of the type and field names that nearly every
// serialized class uses. Stored type trees refer to these names by their byte offset in the
// block (with bit 31 set), so the order of the names and their offsets are part of the stored
// format and must never change. ConstantString points into the block instead of allocating
// whenever it is given one of these names.
//
//     const char* name = COMMON_STRING(m_Name);          // points into the block
//     uint32_t offset = COMMON_STRING_OFFSET(m_Name);     // 427
#include <cstddef>
#include <cstdint>
#include <functional>

// (identifier, text) of every name in buffer order. The last entry of the buffer, the empty
// string, is not listed: it is the terminating NUL of the block's literal.
#define KAVRI_COMMON_STRING_LIST(X) \
    X(AABB, "AABB") \
    X(AnimationClip, "AnimationClip") \
    X(AnimationCurve, "AnimationCurve") \
    X(AnimationState, "AnimationState") \
    X(Array, "Array") \
    X(Base, "Base") \
    X(BitField, "BitField") \
    X(bitset, "bitset") \
    X(bool, "bool") \
    X(char, "char") \
    X(ColorRGBA, "ColorRGBA") \
    X(Component, "Component") \
    X(data, "data") \
    X(deque, "deque") \
    X(double, "double") \
    X(dynamic_array, "dynamic_array") \
    X(FastPropertyName, "FastPropertyName") \
    X(first, "first") \
    X(float, "float") \
    X(Font, "Font") \
    X(GameObject, "GameObject") \
    X(Generic_Mono, "Generic Mono") \
    X(GradientNEW, "GradientNEW") \
    X(GUID, "GUID") \
    X(GUIStyle, "GUIStyle") \
    X(int, "int") \
    X(list, "list") \
    X(long_long, "long long") \
    X(map, "map") \
    X(Matrix4x4f, "Matrix4x4f") \
    X(MdFour, "MdFour") \
    X(MonoBehaviour, "MonoBehaviour") \
    X(MonoScript, "MonoScript") \
    X(m_ByteSize, "m_ByteSize") \
    X(m_Curve, "m_Curve") \
    X(m_EditorClassIdentifier, "m_EditorClassIdentifier") \
    X(m_EditorHideFlags, "m_EditorHideFlags") \
    X(m_Enabled, "m_Enabled") \
    X(m_ExtensionPtr, "m_ExtensionPtr") \
    X(m_GameObject, "m_GameObject") \
    X(m_Index, "m_Index") \
    X(m_IsArray, "m_IsArray") \
    X(m_IsStatic, "m_IsStatic") \
    X(m_MetaFlag, "m_MetaFlag") \
    X(m_Name, "m_Name") \
    X(m_ObjectHideFlags, "m_ObjectHideFlags") \
    X(m_PrefabInternal, "m_PrefabInternal") \
    X(m_PrefabParentObject, "m_PrefabParentObject") \
    X(m_Script, "m_Script") \
    X(m_StaticEditorFlags, "m_StaticEditorFlags") \
    X(m_Type, "m_Type") \
    X(m_Version, "m_Version") \
    X(Object, "Object") \
    X(pair, "pair") \
    X(PPtr_Component, "PPtr<Component>") \
    X(PPtr_GameObject, "PPtr<GameObject>") \
    X(PPtr_Material, "PPtr<Material>") \
    X(PPtr_MonoBehaviour, "PPtr<MonoBehaviour>") \
    X(PPtr_MonoScript, "PPtr<MonoScript>") \
    X(PPtr_Object, "PPtr<Object>") \
    X(PPtr_Prefab, "PPtr<Prefab>") \
    X(PPtr_Sprite, "PPtr<Sprite>") \
    X(PPtr_TextAsset, "PPtr<TextAsset>") \
    X(PPtr_Texture, "PPtr<Texture>") \
    X(PPtr_Texture2D, "PPtr<Texture2D>") \
    X(PPtr_Transform, "PPtr<Transform>") \
    X(Prefab, "Prefab") \
    X(Quaternionf, "Quaternionf") \
    X(Rectf, "Rectf") \
    X(RectInt, "RectInt") \
    X(RectOffset, "RectOffset") \
    X(second, "second") \
    X(set, "set") \
    X(short, "short") \
    X(size, "size") \
    X(SInt16, "SInt16") \
    X(SInt32, "SInt32") \
    X(SInt64, "SInt64") \
    X(SInt8, "SInt8") \
    X(staticvector, "staticvector") \
    X(string, "string") \
    X(TextAsset, "TextAsset") \
    X(TextMesh, "TextMesh") \
    X(Texture, "Texture") \
    X(Texture2D, "Texture2D") \
    X(Transform, "Transform") \
    X(TypelessData, "TypelessData") \
    X(UInt16, "UInt16") \
    X(UInt32, "UInt32") \
    X(UInt64, "UInt64") \
    X(UInt8, "UInt8") \
    X(unsigned_int, "unsigned int") \
    X(unsigned_long_long, "unsigned long long") \
    X(unsigned_short, "unsigned short") \
    X(vector, "vector") \
    X(Vector2f, "Vector2f") \
    X(Vector3f, "Vector3f") \
    X(Vector4f, "Vector4f") \
    X(m_ScriptingClassIdentifier, "m_ScriptingClassIdentifier")

namespace CommonString
{
#define KAVRI_COMMON_STRING_TEXT(id, text) text "\0"
// Every name followed by its NUL; the literal's own terminator is the final empty string.
inline constexpr char kBuffer[] = KAVRI_COMMON_STRING_LIST(KAVRI_COMMON_STRING_TEXT);
#undef KAVRI_COMMON_STRING_TEXT

inline constexpr size_t kBufferSize = sizeof(kBuffer); // 1043

// Position of each name in the list (kIndex_m_Name ...); kIndex_Empty is the final empty string.
enum Index : uint32_t
{
#define KAVRI_COMMON_STRING_INDEX(id, text) kIndex_##id,
    KAVRI_COMMON_STRING_LIST(KAVRI_COMMON_STRING_INDEX)
#undef KAVRI_COMMON_STRING_INDEX
        kIndex_Empty,
    kCount // 100
};

struct OffsetTable
{
    uint32_t offsets[kCount];
};

constexpr OffsetTable MakeOffsetTable()
{
    OffsetTable table{};
    uint32_t index = 0;
    uint32_t start = 0;
    for (uint32_t i = 0; i < kBufferSize; ++i)
    {
        if (kBuffer[i] == '\0')
        {
            table.offsets[index++] = start;
            start = i + 1;
        }
    }
    return table;
}

// Byte offset of every name, by Index.
inline constexpr OffsetTable kOffsets = MakeOffsetTable();

static_assert(kBufferSize == 1043, "the common string buffer is part of the stored format");
static_assert(kOffsets.offsets[kIndex_Base] == 55 && kOffsets.offsets[kIndex_int] == 222 &&
                  kOffsets.offsets[kIndex_m_Name] == 427 && kOffsets.offsets[kIndex_Empty] == 1042,
              "the common string offsets are part of the stored format");

// Stored type trees mark an offset into this buffer with bit 31.
inline constexpr uint32_t kOffsetFlag = 0x80000000u;

inline const char* BufferBegin() { return kBuffer; }
inline const char* BufferEnd() { return kBuffer + kBufferSize; }

// Whether the text lies inside the buffer (compared as addresses of unrelated objects).
inline bool Contains(const char* text)
{
    return !std::less<const char*>()(text, kBuffer) && std::less<const char*>()(text, kBuffer + kBufferSize);
}

// The text at an offset of the buffer, or null when the offset lies outside it.
inline const char* GetText(uint32_t offset) { return offset < kBufferSize ? kBuffer + offset : nullptr; }

// The shared empty text (the buffer's last byte).
inline const char* Empty() { return kBuffer + kOffsets.offsets[kIndex_Empty]; }

// The ELF hash of a text, characters taken as signed bytes.
uint32_t HashText(const char* text);
// The same for the first length bytes of a text (which holds no NUL among them).
uint32_t HashText(const char* text, size_t length);

// The intern lookup: the text itself when it lies in the buffer; else the buffer's copy of an
// equal text; else null. Safe from any thread once start-up has built the table (it builds
// itself on first use when nothing ran the start-up registry, as in tools and tests).
const char* FindInterned(const char* text);
// The same for the first length bytes of a text, which holds no NUL among them and need not be
// NUL-terminated (a name read straight out of a file's bytes).
const char* FindInterned(const char* text, size_t length);

// The (initialise, clean-up) pair that the start-up registry runs with order 0.
void InitializeInternTable();
void CleanupInternTable();
} // namespace CommonString

#define COMMON_STRING_OFFSET(id) (CommonString::kOffsets.offsets[CommonString::kIndex_##id])
#define COMMON_STRING(id) (CommonString::kBuffer + COMMON_STRING_OFFSET(id))
