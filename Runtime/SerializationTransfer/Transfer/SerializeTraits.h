#pragma once
// SerializeTraits<T>: how a value of type T is described and transferred by every kind.
//
// Each specialisation offers:
//   GetTypeString(data)         the serialized type name ("int", "vector", "Vector3f", ...)
//   IsBasicType()               a scalar: the kind reads or writes it with TransferBasicData
//   MightContainPPtr()          false lets the pointer-remapping kind skip the value entirely
//   AllowTransferOptimization() the stored bytes are exactly the value's memory bytes in the
//                               machine's order (no padding, no pointers): arrays of such values
//                               are read and written as one block by the native streamed kinds
//   MinimumStoredSize()         a lower bound of the stored bytes of one value; readers check
//                               stored element counts against the remaining data with it
//   Transfer(data, transfer)    the value's body, in terms of the kind's operations
// Containers also offer IsContinousMemoryArray(), ResizeSTLStyleArray(data, count, label) and
// the element type as `value_type` (for maps the non-const pair).
//
// A struct used as a field gets the generic traits by declaring, inside the struct,
//     DECLARE_SERIALIZE(TypeName)            // may contain persistent pointers
//     DECLARE_SERIALIZE_NO_PPTR(TypeName)    // holds no persistent pointer
//     DECLARE_SERIALIZE_PLAIN(TypeName)      // no pointers and stored bytes == memory bytes
// and defining `template<class TransferFunction> void TypeName::Transfer(TransferFunction&)`.
// Any class with a static GetTypeString() and a member Transfer template works the same way;
// MightContainPPtr and AllowTransferOptimization are taken from it when it declares them.
//
// The math value types and the gradient have their traits in MathSerializeTraits.h.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/SerializationTransfer/CommonString.h"
#include "Runtime/SerializationTransfer/Transfer/TransferBase.h"

#define DECLARE_SERIALIZE_WITH_TRAITS(typeName, mightContainPPtr, allowOptimization) \
public: \
    static const char* GetTypeString() { return #typeName; } \
    static constexpr bool MightContainPPtr() { return mightContainPPtr; } \
    static constexpr bool AllowTransferOptimization() { return allowOptimization; } \
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

#define DECLARE_SERIALIZE(typeName) DECLARE_SERIALIZE_WITH_TRAITS(typeName, true, false)
#define DECLARE_SERIALIZE_NO_PPTR(typeName) DECLARE_SERIALIZE_WITH_TRAITS(typeName, false, false)
#define DECLARE_SERIALIZE_PLAIN(typeName) DECLARE_SERIALIZE_WITH_TRAITS(typeName, false, true)

// Generic: a class with a static GetTypeString() and a member Transfer template.
template<class T> struct SerializeTraits
{
    typedef T value_type;

    static const char* GetTypeString(const void* /*data*/ = nullptr) { return T::GetTypeString(); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr()
    {
        if constexpr (requires { T::MightContainPPtr(); })
            return T::MightContainPPtr();
        else
            return true;
    }
    static constexpr bool AllowTransferOptimization()
    {
        if constexpr (requires { T::AllowTransferOptimization(); })
            return T::AllowTransferOptimization();
        else
            return false;
    }
    static constexpr size_t MinimumStoredSize() { return AllowTransferOptimization() ? sizeof(T) : 1; }

    template<class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Scalars: a node without children whose byte size is the value's width.
template<class T> struct SerializeTraitsForScalar
{
    typedef T value_type;
    static constexpr bool IsBasicType() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    // A stored bool byte other than 0 or 1 must not land in a bool unconverted.
    static constexpr bool AllowTransferOptimization() { return !std::is_same_v<T, bool>; }
    static constexpr size_t MinimumStoredSize() { return sizeof(T); }

    template<class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

// The type names point into the common string buffer: a stored type tree names these types by
// the same pointers, so the checked reader compares them by address.
#define KAVRI_SERIALIZE_SCALAR(type, commonName) \
    template<> struct SerializeTraits<type> : SerializeTraitsForScalar<type> \
    { \
        static const char* GetTypeString(const void* = nullptr) { return COMMON_STRING(commonName); } \
    };

KAVRI_SERIALIZE_SCALAR(bool, bool)
KAVRI_SERIALIZE_SCALAR(char, char)
KAVRI_SERIALIZE_SCALAR(uint8_t, UInt8)
KAVRI_SERIALIZE_SCALAR(int8_t, SInt8)
KAVRI_SERIALIZE_SCALAR(int16_t, SInt16)
KAVRI_SERIALIZE_SCALAR(uint16_t, UInt16)
KAVRI_SERIALIZE_SCALAR(int32_t, int)
KAVRI_SERIALIZE_SCALAR(uint32_t, unsigned_int)
KAVRI_SERIALIZE_SCALAR(float, float)
KAVRI_SERIALIZE_SCALAR(int64_t, SInt64)
KAVRI_SERIALIZE_SCALAR(uint64_t, UInt64)
KAVRI_SERIALIZE_SCALAR(double, double)
// int64_t is `long` here; `long long` is a distinct type with its own stored name.
KAVRI_SERIALIZE_SCALAR(long long, long_long)
KAVRI_SERIALIZE_SCALAR(unsigned long long, unsigned_long_long)
#undef KAVRI_SERIALIZE_SCALAR

// Strings: an array of "char" under a "string" node, the "Array" node flagged as an inner field,
// followed by padding to 4 bytes.
template<class CharTraits, class Allocator> struct SerializeTraits<std::basic_string<char, CharTraits, Allocator>>
{
    typedef std::basic_string<char, CharTraits, Allocator> string_type;
    typedef char value_type;

    static const char* GetTypeString(const void* = nullptr) { return "string"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize() { return 4; }
    static constexpr bool IsContinousMemoryArray() { return true; }

    static void ResizeSTLStyleArray(string_type& data, size_t count, MemLabelId /*label*/) { data.resize(count); }

    template<class TransferFunction> static void Transfer(string_type& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kMetaInnerField);
        transfer.Align();
    }
};

// Shared by the sequence containers: a "vector" node holding an "Array" of "size" and "data".
// Containers of 1-byte elements are followed by padding to 4 bytes.
template<class Container, class Element, bool kContiguous> struct SerializeTraitsForSequence
{
    typedef Element value_type;

    static const char* GetTypeString(const void* = nullptr) { return "vector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return SerializeTraits<Element>::MightContainPPtr(); }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize() { return 4; }
    static constexpr bool IsContinousMemoryArray() { return kContiguous; }

    template<class TransferFunction> static void Transfer(Container& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
        if constexpr (SerializeTraits<Element>::IsBasicType() && sizeof(Element) == 1)
            transfer.Align();
    }
};

template<class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator>> : SerializeTraitsForSequence<std::vector<T, Allocator>, T, true>
{
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> is not serializable; use dynamic_array<bool>");
    static void ResizeSTLStyleArray(std::vector<T, Allocator>& data, size_t count, MemLabelId /*label*/)
    {
        data.resize(count);
    }
};

template<class T, size_t Align>
struct SerializeTraits<dynamic_array<T, Align>> : SerializeTraitsForSequence<dynamic_array<T, Align>, T, true>
{
    // An engine array that holds no storage yet takes the transfer's label.
    static void ResizeSTLStyleArray(dynamic_array<T, Align>& data, size_t count, MemLabelId label)
    {
        if (data.capacity() == 0)
            data.set_memory_label(label);
        data.resize(count);
    }
};

// Pairs: a "pair" node with "first" and "second".
template<class First, class Second> struct SerializeTraits<std::pair<First, Second>>
{
    typedef std::pair<First, Second> value_type;

    static const char* GetTypeString(const void* = nullptr) { return "pair"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr()
    {
        return SerializeTraits<First>::MightContainPPtr() || SerializeTraits<Second>::MightContainPPtr();
    }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize()
    {
        return SerializeTraits<First>::MinimumStoredSize() + SerializeTraits<Second>::MinimumStoredSize();
    }

    template<class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// Associative containers: a "map" or "set" node holding an "Array" of "size" and "data"; the
// elements of a map are "pair"s. Readers insert the elements in stored order.
template<class Container, class Element, const char* (*kTypeString)()> struct SerializeTraitsForAssociative
{
    typedef Element value_type; // for maps the pair with a non-const key

    static const char* GetTypeString(const void* = nullptr) { return kTypeString(); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return SerializeTraits<Element>::MightContainPPtr(); }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize() { return 4; }
    static constexpr bool IsContinousMemoryArray() { return false; }

    template<class TransferFunction> static void Transfer(Container& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
};

inline const char* SerializeMapTypeString() { return "map"; }
inline const char* SerializeSetTypeString() { return "set"; }

template<class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Value, Compare, Allocator>>
    : SerializeTraitsForAssociative<std::map<Key, Value, Compare, Allocator>, std::pair<Key, Value>,
                                    SerializeMapTypeString>
{
};

template<class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::multimap<Key, Value, Compare, Allocator>>
    : SerializeTraitsForAssociative<std::multimap<Key, Value, Compare, Allocator>, std::pair<Key, Value>,
                                    SerializeMapTypeString>
{
};

template<class Key, class Compare, class Allocator>
struct SerializeTraits<std::set<Key, Compare, Allocator>>
    : SerializeTraitsForAssociative<std::set<Key, Compare, Allocator>, Key, SerializeSetTypeString>
{
};
