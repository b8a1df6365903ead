#pragma once
// ObjectDataBuilder: writes one object's stored bytes and its type tree side by side, field by
// field, without the engine's classes: the game builder describes every layout itself, so a
// file it writes checks the player's readers instead of repeating them.
//
// The tree follows the rules of the engine's describing transfer: the root node "Base" of the
// class's type; each field a child node; a child inherits its parent's meta flags; a node's byte
// size is the sum of its children's while all are fixed, else -1; an array is an "Array" node
// (isArray) of "size" ("int") and one element node; Align marks the last field with
// kMetaAlignAfter and pads the bytes to a multiple of 4 from the object's start.
//
// Values are stored little-endian (the files are written in that byte order).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

class ObjectDataBuilder
{
public:
    // The index an array's element writer gets while the element is only being described (the
    // element's values are then not stored; any value will do).
    static constexpr size_t kDescribeElement = SIZE_MAX;

    // Starts an object whose root node has the class's type name and version.
    explicit ObjectDataBuilder(const char* classTypeName, int16_t version = 1);

    // Opens a field holding other fields; Version sets the open node's version.
    void Begin(const char* type, const char* name, uint32_t metaFlags = 0);
    void End();
    void Version(int16_t version);
    // Pads to 4 bytes after the last field of the open node.
    void Align();

    void Bool(const char* name, bool value, uint32_t metaFlags = 0);     // "bool", 1 byte
    void UInt8(const char* name, uint8_t value, uint32_t metaFlags = 0); // "UInt8"
    void UInt16(const char* name, uint16_t value, uint32_t metaFlags = 0);
    void Int(const char* name, int32_t value, uint32_t metaFlags = 0);
    void UInt(const char* name, uint32_t value, uint32_t metaFlags = 0); // "unsigned int"
    void Int64(const char* name, int64_t value, uint32_t metaFlags = 0); // "SInt64"
    void Float(const char* name, float value, uint32_t metaFlags = 0);
    // "string": an "Array" of "char" (inner field), then padding to 4.
    void String(const char* name, const std::string& value, uint32_t metaFlags = 0);
    // "PPtr<className>": "m_FileID" (int) and "m_PathID" (SInt64).
    void PPtr(const char* className, const char* name, int32_t fileID, int64_t pathID, uint32_t metaFlags = 0);
    // Engine value types: "Vector2f", "Vector3f" (x, y, z), "Quaternionf" (x, y, z, w),
    // "ColorRGBA" (r, g, b, a), each float.
    void Vector2(const char* name, const float* xy, uint32_t metaFlags = 0);
    void Vector3(const char* name, const float* xyz, uint32_t metaFlags = 0);
    void Quaternion(const char* name, const float* xyzw, uint32_t metaFlags = 0);
    void Color(const char* name, const float* rgba, uint32_t metaFlags = 0);
    // "Hash128": "bytes[0]" to "bytes[15]", each "UInt8".
    void Hash128Zero(const char* name);
    void Hash128Value(const char* name, const Hash128& hash);

    // A container field of the given type ("vector", "set", "map"): its element count, then
    // writeElement(i) for each element. writeElement is called once more first with
    // kDescribeElement to describe the element, so it must write the same fields whatever i is.
    void Array(const char* type, const char* name, size_t count, const std::function<void(size_t)>& writeElement,
               uint32_t metaFlags = 0);

    // A raw block ("TypelessData", an array node itself): its byte count ("size"), then the bytes
    // (described as one "UInt8" element "data").
    void TypelessData(const char* name, const std::vector<uint8_t>& bytes, uint32_t metaFlags = 0);

    // A byte vector as the engine stores one ("vector" of "UInt8"): its count, the bytes, then
    // padding to 4 inside the vector.
    void ByteVector(const char* name, const std::vector<uint8_t>& bytes, uint32_t metaFlags = 0);

    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    // The finished tree (every opened field must have been closed).
    const TypeTree& Tree() const { return m_Tree; }

    // A scalar of the given type and byte size (stored as given: little-endian).
    void Leaf(const char* type, const char* name, const void* value, size_t size, uint32_t metaFlags = 0);
    // A value of named float components ("Vector4f" with "x", "y", "z", "w", ...).
    void Floats(const char* type, const char* name, const char* const* components, const float* values, size_t count,
                uint32_t metaFlags = 0);

private:
    void OpenNode(const char* type, const char* name, uint32_t metaFlags, bool isArray);
    void CloseNode();
    bool Recording() const { return m_SuppressTree == 0; }
    bool Storing() const { return m_DescribeOnly == 0; }

    TypeTree m_Tree;
    std::vector<uint8_t> m_Bytes;
    std::vector<size_t> m_Open; // node indices of the open fields, the root first
    int32_t m_NextIndex = 1;    // running field number (the root is 0)
    int m_SuppressTree = 0;     // > 0 while array elements after the described one are stored
    int m_DescribeOnly = 0;     // > 0 while an array element is only described
};

class SerializedFileWriter;

// Adds a built object to a file under the path ID. typeID: the type entry it is stored under
// (its class ID by default; script components use one negative entry per script, since each
// script's fields give them a layout of their own); scriptTypeIndex: its entry in the file's
// script table, -1 for none.
void AddBuiltObject(SerializedFileWriter& file, int64_t pathID, int classID, const ObjectDataBuilder& object,
                    int32_t typeID, int16_t scriptTypeIndex = -1);
