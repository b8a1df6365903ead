#pragma once
// SafeBinaryRead: reads an object whose stored layout (its stored type tree) differs from the
// layout its Transfer body describes now. It walks the stored tree alongside the body: each
// field the body asks for is looked up by name among the stored children of the open node,
// read where it lies, converted when its stored type name differs (ConverterTable.h), and left
// at its current value when it is not stored. Fields the body no longer knows are skipped by
// their stored sizes.
//
// Lookups continue from the child where the previous one succeeded, so fields read in stored
// order cost one comparison each; arrays of fixed-size elements are read by index arithmetic.
// The lookups a type's body makes at a stored node are recorded the first time and kept with the
// stored tree as a read plan (ReadPlan.h): later objects, and later elements of an array, replay
// them without comparing names, with the same results.
// A scalar is read where the lookup found it, without opening an entry for it (only a scalar
// that needs a conversion opens one, for its converter), and the open entries live in stacks
// that allocate nothing for the usual nesting depths.
//
// Stored data is untrusted: every element count read from it is checked against the data that
// remains before a container is resized, and a count that cannot fit stops the read the way a
// read past the data does (the reader's corruption message, zeros from then on).
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConversionFunction.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ReadPlan.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryReadStack.h"
#include "Runtime/SerializationTransfer/Transfer/CachedReader.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/SwapEndianBytes.h"
#include "Runtime/SerializationTransfer/Transfer/TransferBase.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

class AllowNameConversions;

class SafeBinaryRead : public TransferBase
{
public:
    // Results of BeginTransfer.
    enum
    {
        kNotFound = 0,
        kNeedsConversion = -1,    // stored with another type name
        kFastPathMatchesType = 2, // stored with a fixed size (no alignment inside or after it)
        kMatchesType = 1          // stored; read field by field
    };

    // One open array.
    struct ArrayCursor
    {
        int32_t arrayPosition;       // index of the next element
        size_t cachedBytePosition;   // position of the cached element (kNoPosition: none)
        int32_t cachedArrayPosition; // index of the cached element (0x7FFFFFFF: none)
        size_t elementBytes;         // what every element takes, once known (kNoPosition until then)
    };

    // One open node of the stored tree.
    struct ReadPosition
    {
        TypeTreeIterator type;           // the stored node
        const char* currentTypeName;     // the type name the body asked for
        size_t bytePosition;             // where the node's data lies
        int version;                     // the version the body declared (1 until SetVersion)
        size_t cachedBytePosition;       // where the last successful child lookup ended...
        TypeTreeIterator cachedIterator; // ...and at which child
        ArrayCursor* array;              // the array cursor while the node is read as an array
        const ReadPlan* plan;            // the node's read plan (null: none)
        uint32_t planStep;               // the next step to replay (kPlanDiverged: none)
        uint32_t planStepCount;          // the plan's steps (0 without a plan)
        uint32_t recordStart;            // where the node's recorded steps begin (kNotRecording)
        const void* body;                // the expected type (ReadPlanBodyTag), null for none
    };

    static constexpr uint32_t kPlanDiverged = 0xFFFFFFFFu;
    static constexpr uint32_t kNotRecording = 0xFFFFFFFFu;

    static constexpr size_t kNoPosition = size_t(-1);

    SafeBinaryRead();
    ~SafeBinaryRead();
    SafeBinaryRead(const SafeBinaryRead&) = delete;
    SafeBinaryRead& operator=(const SafeBinaryRead&) = delete;

    // Reads [bytePosition, bytePosition + byteSize) of a source laid out as the stored tree
    // describes. Returns the reader for the caller to attach: BeginReading(cacher, bytePosition,
    // byteSize), the object's transfer, then EndReading.
    CachedReader& Init(const TypeTreeIterator& oldBase, size_t bytePosition, size_t byteSize,
                       TransferInstructionFlags flags, MemLabelId label = kMemDefault);
    // A reader for the sub-object at the other reader's open entry, attached to its cacher.
    CachedReader& Init(SafeBinaryRead& other);

    // Replaces the type name the body is expected to ask for at the open entry.
    void OverrideRootTypeName(const char* typeName);
    // Extra allowed field-name changes for this reader (consulted with the global table).
    void SetAllowNameConversions(AllowNameConversions* conversions) { m_AllowNameConversions = conversions; }
    AllowNameConversions* GetReaderNameConversions() const { return m_AllowNameConversions; }

    CachedReader& GetCachedReader() { return m_Cache; }

    // Whether this reader records and replays read plans (on by default). Off, every field is
    // looked up by name: the reference the plans are compared with.
    void SetReadPlansEnabled(bool enabled) { m_ReadPlansEnabled = enabled; }

    // Queries.
    bool IsReading() const { return true; }
    bool IsReadingPPtr() const { return true; }
    bool IsReadingBackwardsCompatible() const { return true; }
    bool ConvertEndianess() const { return HasFlag(m_Flags, kConvertEndianess); }
    bool NeedsInstanceIDRemapping() const { return HasFlag(m_Flags, kInstanceIDRemapping); }
    bool DidReadLastProperty() const { return m_DidReadLastProperty; }
    bool DidReadLastPPtrProperty() const { return m_DidReadLastProperty; }

    // Versions, answered from the stored node of the open entry.
    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsOldVersion(int version) const;
    bool IsVersionSmallerOrEqual(int version) const;

    // The stored node of the open entry.
    TypeTreeIterator GetActiveOldTypeTreeIterator() const;
    // Where the open entry's data lies in the source.
    size_t GetActiveBytePosition() const { return m_CurrentStackInfo->bytePosition; }

    // --- Field operations used by class bodies and SerializeTraits ---
    template<class T> void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName,
                                TransferMetaFlags metaFlags = kNoTransferFlags);
    // A scalar at the open entry's position, swapped under kConvertEndianess.
    template<class T> void TransferBasicData(T& data) { ReadScalar(data, m_CurrentStackInfo->bytePosition); }
    template<class T> void TransferSTLStyleArray(T& data, TransferMetaFlags metaFlags = kNoTransferFlags);
    template<class T> void TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags = kNoTransferFlags);

    // The size of a raw block stored as a "TypelessData" array (0 when not stored, or when it
    // exceeds the remaining data); the bytes follow through TransferTypelessData.
    void TransferTypeless(uint32_t* size, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    // Reads size bytes directly after the block's size (skips them without a destination).
    void TransferTypelessData(uint32_t size, void* data, TransferMetaFlags metaFlags = kNoTransferFlags);

    // Looks the field up among the stored children of the open entry and, when found, opens it.
    // Returns kNotFound (nothing opened), kNeedsConversion (opened; *converter receives the
    // registered converter from the stored to the expected type, or null), kFastPathMatchesType
    // or kMatchesType. body (GetReadPlanBodyTag<T>()) names the C++ type whose Transfer body reads
    // the opened field: its lookups are then recorded into, or replayed from, a read plan.
    int BeginTransfer(const char* name, const char* typeString, ConversionFunction** converter, bool acceptOtherType,
                      const void* body = nullptr);
    // Closes the open entry and marks the field as read.
    void EndTransfer();
    // Opens a stored array and reads its element count into size (size keeps its value when the
    // count is not stored). False when the array is not stored.
    bool BeginArrayTransfer(const char* name, const char* typeString, int32_t& size);
    void EndArrayTransfer();

    // Reads the stored value of the open entry as T (swapped under kConvertEndianess); for
    // converters.
    template<class T> void ReadStoredValue(T& value)
    {
        m_Cache.Read(value, m_CurrentStackInfo->bytePosition);
        if (ConvertEndianess())
            SwapEndianBytes(value);
    }

    // Whether count elements of the stored element node can lie in the data that remains after
    // position. When not, runs the reader's failing range check (which logs the corruption once
    // and stops further reading) and returns false.
    bool CheckStoredCount(int64_t count, const TypeTreeIterator& element, size_t position);

private:
    // Nesting deeper than these takes an allocated segment.
    typedef SafeBinaryReadStack<ReadPosition, 16> PositionStack;
    typedef SafeBinaryReadStack<ArrayCursor, 8> ArrayStack;

    template<class Element, class Container> void ReadArrayElements(Container& data, int32_t count);

    // A scalar at position, swapped under kConvertEndianess (a stored bool is true when not 0).
    template<class T> void ReadScalar(T& data, size_t position);

    // BeginTransfer for a scalar: kNotFound; kNeedsConversion with the field opened as
    // BeginTransfer opens it; or kFastPathMatchesType/kMatchesType with the field found at
    // position and already closed (the caller reads it there).
    int BeginScalarTransfer(const char* name, const char* typeString, ConversionFunction** converter, size_t& position);
    // Opens the stored root (the first BeginTransfer).
    int BeginRootTransfer(const char* name, const char* typeString);
    // The lookup of a child of the open entry (BeginTransfer without opening the child): the
    // stored child and where its data lies; the open entry caches the child and an open
    // array's cursor moves on.
    int LookUpChild(const char* name, const char* typeString, ConversionFunction** converter, bool acceptOtherType,
                    TypeTreeIterator& found, size_t& position);
    // LookUpChild by comparing names; fills *trace (when given) with what a plan step records.
    int LookUpChildByName(const char* name, const char* typeString, ConversionFunction** converter,
                          bool acceptOtherType, TypeTreeIterator& found, size_t& position, ReadPlanStep* trace);
    // What one pass of a lookup by name found and walked over.
    struct ChildSearch
    {
        TypeTreeIterator found;      // null when the pass ended without it
        size_t position = 0;         // where the found child's data lies (past the last when not found)
        bool walkedVariable = false; // it walked over a field whose walk reads counts
        bool walkedUnfixed = false;  // it walked over a field whose size is not fixed
    };
    // One pass over the siblings from child on: a stored name equal to name or, with olderNames,
    // one the open entry's type may have stored it under.
    ChildSearch SearchChildren(TypeTreeIterator child, size_t position, const char* name, bool olderNames);
    // The plan steps a lookup by name records: nothing found, or the found child (the bytes
    // skipped count only under kSkipFixed).
    ReadPlanStep NotFoundStep(const char* name, const char* typeString, uint16_t flags) const;
    ReadPlanStep FoundStep(const char* name, const char* typeString, ConversionFunction* converter, uint32_t fromChild,
                           const TypeTreeIterator& found, size_t skipped, int result, uint16_t flags) const;
    // LookUpChild from a plan step whose conditions hold.
    int ReplayStep(const ReadPlanStep& step, const char* typeString, ConversionFunction** converter,
                   TypeTreeIterator& found, size_t& position);
    // An array's element lookup: from the found element node to the one at the array's index.
    size_t MoveToArrayElement(ReadPosition& info, const TypeTreeIterator& element, size_t position);
    // Walks the siblings from child up to (not including) end, or to the last when end is null.
    size_t WalkSiblings(TypeTreeIterator child, const TypeTreeIterator& end, size_t position);

    // Read plans of the open entry: taken from the tree or recorded when it has none.
    void AttachPlan(ReadPosition& info);
    void RecordStep(ReadPosition& info, const ReadPlanStep& step);
    // Publishes the open entry's recorded steps and replays the published plan from then on.
    void FinishRecording(ReadPosition& info);
    // Back to the first step, for the next element of an array read by index arithmetic.
    void RestartPlan(ReadPosition& info)
    {
        if (info.recordStart != kNotRecording)
            FinishRecording(info);
        info.planStep = 0;
    }

    // Skips one stored field: the position after it.
    size_t Walk(const TypeTreeIterator& node, size_t position)
    {
        const TypeNode& data = node.GetNode();
        if (data.m_ByteSize < 0 || (data.m_MetaFlag & kMetaDescendantAligns) != 0)
            return WalkVariable(node, position);
        position += size_t(data.m_ByteSize);
        if (data.m_MetaFlag & kMetaAlignAfter)
            position = (position + 3) & ~size_t(3);
        return position;
    }
    // Walk for a field whose size is not fixed (arrays, and structures that hold them).
    size_t WalkVariable(const TypeTreeIterator& node, size_t position);
    // Walk over a sibling during a lookup: a field whose walk reads counts is walked once from a
    // position, and later lookups that pass it again take where it ended. A name the stored tree
    // lacks walks every sibling twice, so without it a stored tree of wide arrays of large
    // elements costs each such lookup all the elements again (a hostile file read for minutes).
    size_t WalkSibling(const TypeTreeIterator& node, size_t position);
    // Skips count elements of a stored array (count already checked against the data). A walk
    // of an element that read no counts depends only on where it starts within 4 bytes: when it
    // also moved a multiple of 4, every element after it takes as many bytes, and the rest are
    // skipped at once. *elementBytes (when given) holds that size, known or found here
    // (kNoPosition while not known), so that an array read element by element walks one.
    size_t WalkElements(const TypeTreeIterator& element, size_t position, int32_t count,
                        size_t* elementBytes = nullptr);
    bool IsNameAllowed(const char* storedName, const char* typeName, const char* name) const;
    void PushPosition(const TypeTreeIterator& type, const char* typeName, size_t position, const void* body = nullptr);

    CachedReader m_Cache;
    size_t m_BaseBytePosition;
    size_t m_BaseByteSize;
    TypeTreeIterator m_OldBaseType;
    ReadPosition* m_CurrentStackInfo;    // top of m_PositionInStack, null when empty
    ArrayCursor* m_CurrentArrayPosition; // top of m_ArrayPositions, null when empty
    PositionStack m_PositionInStack;
    ArrayStack m_ArrayPositions;
    bool m_DidReadLastProperty;
    AllowNameConversions* m_AllowNameConversions;
    size_t m_TypelessDataPosition; // where the elements of the last array opened begin
    uint64_t m_CountsRead = 0;     // array counts the walks have read

    // Where WalkSibling's walks ended: by stored tree, node and start position; emptied by Init
    // and when it holds kMaxRememberedWalks.
    struct WalkStart
    {
        const TypeTree* tree;
        size_t node;
        size_t position;
        bool operator==(const WalkStart& other) const
        {
            return tree == other.tree && node == other.node && position == other.position;
        }
    };
    struct WalkStartHash
    {
        size_t operator()(const WalkStart& start) const
        {
            return std::hash<const void*>()(start.tree) ^ (start.node * 0x9E3779B97F4A7C15ull) ^
                   (start.position * 0xC2B2AE3D27D4EB4Full);
        }
    };
    static constexpr size_t kMaxRememberedWalks = 4096;
    std::unordered_map<WalkStart, size_t, WalkStartHash> m_WalkEnds;

    // The steps of the entries being recorded, the innermost last.
    dynamic_array<ReadPlanStep> m_RecordedSteps;
    // The last plan looked up (nodes reopened for each element of an array find it here).
    const TypeTree* m_LastPlanTree;
    uint32_t m_LastPlanNode;
    const void* m_LastPlanBody;
    const ReadPlan* m_LastPlan;
    bool m_LastPlanRefused; // the tree holds no more plans: do not record this pair again
    bool m_ReadPlansEnabled;
};

// Whether a stored node's size is a fixed byte count (no alignment inside or after it).
inline bool IsFixedSizeStoredNode(const TypeNode& node)
{
    return node.m_ByteSize >= 0 && (node.m_MetaFlag & (kMetaAlignAfter | kMetaDescendantAligns)) == 0;
}

template<class T> void SafeBinaryRead::Transfer(T& data, const char* name, TransferMetaFlags metaFlags)
{
    TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
}

template<class T>
void SafeBinaryRead::TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags)
{
    if constexpr (SerializeTraits<T>::IsBasicType())
    {
        // The open entry's plan says where the field lies: read it there.
        if (ReadPosition* info = m_CurrentStackInfo; info != nullptr && info->planStep < info->planStepCount)
        {
            const ReadPlanStep& step = info->plan->steps[info->planStep];
            if ((step.flags & ReadPlanStep::kDirectScalar) != 0 && step.name == name && step.typeString == typeName &&
                step.fromChild == info->cachedIterator.GetIndex())
            {
                const size_t position = info->cachedBytePosition + step.skipBytes;
                info->cachedIterator = TypeTreeIterator(info->type.GetTree(), step.found);
                info->cachedBytePosition = position;
                ++info->planStep;
                m_DidReadLastProperty = true;
                ReadScalar(data, position);
                return;
            }
        }
        ConversionFunction* converter = nullptr;
        size_t position = 0;
        const int result = BeginScalarTransfer(name, typeName, &converter, position);
        if (result > 0)
        {
            ReadScalar(data, position);
        }
        else if (result == kNeedsConversion)
        {
            if (converter != nullptr)
                converter(&data, *this);
            EndTransfer();
        }
    }
    else
    {
        // A structure stored under another type name is read by its members all the same.
        if (BeginTransfer(name, typeName, nullptr, true, GetReadPlanBodyTag<T>()) == kNotFound)
            return;
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }
}

template<class T> void SafeBinaryRead::ReadScalar(T& data, size_t position)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        // Any stored byte other than 0 is true; no other value may land in a bool.
        uint8_t value;
        m_Cache.Read(value, position);
        data = value != 0;
    }
    else
    {
        m_Cache.Read(data, position);
        if (ConvertEndianess())
            SwapEndianBytes(data);
    }
}

template<class Element, class Container> void SafeBinaryRead::ReadArrayElements(Container& data, int32_t count)
{
    typedef SerializeTraits<Element> ElementTraits;
    ConversionFunction* converter = nullptr;
    const int result =
        BeginTransfer("data", ElementTraits::GetTypeString(nullptr), &converter, !ElementTraits::IsBasicType(),
                      ElementTraits::IsBasicType() ? nullptr : GetReadPlanBodyTag<Element>());
    // The lookup counted as element 0; the elements below start again from there.
    if (m_CurrentArrayPosition != nullptr)
        m_CurrentArrayPosition->arrayPosition = 0;
    if (result == kFastPathMatchesType)
    {
        // Every element lies at the first one's position plus its index times the stored size.
        ReadPosition& element = *m_CurrentStackInfo;
        const size_t first = element.bytePosition;
        const size_t byteSize = size_t(element.type.GetNode().m_ByteSize);
        const TypeTreeIterator firstChild = element.type.Children();
        if constexpr (ElementTraits::IsBasicType() && ElementTraits::AllowTransferOptimization() &&
                      SerializeTraits<Container>::IsContinousMemoryArray())
        {
            if (byteSize == sizeof(Element))
            {
                // The stored elements are exactly the elements' bytes: one block read.
                m_Cache.SetPosition(first);
                m_Cache.Read(data.data(), size_t(count) * sizeof(Element));
                if (ConvertEndianess())
                    for (Element& value : data)
                        SwapEndianBytes(value);
                EndTransfer();
                return;
            }
        }
        int32_t index = 0;
        for (auto it = data.begin(); it != data.end(); ++it, ++index)
        {
            element.bytePosition = first + size_t(index) * byteSize;
            element.cachedBytePosition = element.bytePosition;
            element.cachedIterator = firstChild;
            // The first element recorded the body's lookups (or replays a plan): every later one
            // replays them.
            if (index != 0)
                RestartPlan(element);
            ElementTraits::Transfer(*it, *this);
        }
        EndTransfer();
        return;
    }
    // No stored element is one of these, under this name or another type it converts from: none
    // of the elements can be read (each keeps its default), and looking each up would walk the
    // stored elements again for nothing (a hostile tree of wide elements made that minutes).
    if (result == kNotFound)
        return;
    // Only a probe: the elements below open the element node again, each with the body.
    if (m_CurrentStackInfo->recordStart != kNotRecording)
    {
        m_RecordedSteps.resize_uninitialized(m_CurrentStackInfo->recordStart);
        m_CurrentStackInfo->recordStart = kNotRecording;
    }
    EndTransfer();
    // Element by element: each is looked up as "data" at its index (and converted when its
    // stored type differs).
    for (auto it = data.begin(); it != data.end(); ++it)
        Transfer(*it, "data");
}

template<class T> void SafeBinaryRead::TransferSTLStyleArray(T& data, TransferMetaFlags)
{
    typedef typename SerializeTraits<T>::value_type Element;
    int32_t count = int32_t(data.size());
    if (!BeginArrayTransfer("Array", "Array", count))
        return;
    SerializeTraits<T>::ResizeSTLStyleArray(data, size_t(count), m_MemLabel);
    // A container without room for the count (a blob array whose allocator ran out) reads no
    // elements; the stored tree still says where the next field lies.
    if (count > 0 && data.size() == size_t(count))
        ReadArrayElements<Element>(data, count);
    EndArrayTransfer();
}

template<class T> void SafeBinaryRead::TransferSTLStyleMap(T& data, TransferMetaFlags)
{
    typedef typename SerializeTraits<T>::value_type Element;
    int32_t count = int32_t(data.size());
    if (!BeginArrayTransfer("Array", "Array", count))
        return;
    // Elements are inserted in stored order; one that is not stored keeps its default.
    data.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        Element element{};
        Transfer(element, "data");
        data.insert(std::move(element));
    }
    EndArrayTransfer();
}
