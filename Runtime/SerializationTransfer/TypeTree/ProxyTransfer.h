#pragma once
// ProxyTransfer: the transfer kind that describes a class's stored layout as a type tree. It
// runs the class's Transfer body and appends one node per field (name, type name, byte size,
// running index, meta flags) instead of moving data.
//
// Sizes add up while nodes close: a scalar sets its node's width, a closing node adds its size
// to its parent's, and any variable-size node (arrays, strings) makes every ancestor -1. After a
// field whose size is not a multiple of 4 the body calls Align, which marks that field with
// kMetaAlignAfter and its parent with kMetaDescendantAligns.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/TransferBase.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

class ProxyTransfer : public TransferBase
{
public:
    // Describes into the tree, which should hold a new tree's single root (the first
    // BeginTransfer fills it). Field addresses inside [objectStart, objectStart + objectSize)
    // are recorded as byte offsets of their nodes; a null start records none.
    ProxyTransfer(TypeTree& tree, TransferInstructionFlags flags, void* objectStart, size_t objectSize);

    // Fields inside the managed object's data are recorded as offsets into it, with bit 31 set.
    void SetScriptingObject(void* start, size_t size);

    bool NeedNonCriticalMetaFlags() const { return !HasFlag(m_Flags, kNoNonCriticalMetaFlags); }

    template<class T> void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        BeginTransfer(name, SerializeTraits<T>::GetTypeString(&data), reinterpret_cast<char*>(&data), metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName,
                                TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        BeginTransfer(name, typeName, reinterpret_cast<char*>(&data), metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    // A scalar: its node's size is its width.
    template<class T> void TransferBasicData(T&) { ActiveNode().m_ByteSize = int32_t(sizeof(T)); }

    // A sequence: an "Array" node with "size" and one "data" element of the element type.
    template<class T> void TransferSTLStyleArray(T&, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename SerializeTraits<T>::value_type Element;
        Element element{};
        int32_t size = 0;
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        Transfer(element, "data");
        EndArrayTransfer();
    }

    template<class T> void TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferSTLStyleArray(data, metaFlags);
    }

    // A raw block: an "TypelessData" array of "UInt8", then alignment.
    void TransferTypeless(uint32_t* size, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t, void*, TransferMetaFlags = kNoTransferFlags) {}

    // Opens a node: the root when none is open, else a child of the open node that inherits
    // its flags (except kMetaDescendantAligns). Names are interned in the tree.
    void BeginTransfer(const char* name, const char* typeString, char* data, uint32_t metaFlags);
    // Closes the open node and adds its size to its parent's.
    void EndTransfer();
    // Opens an array node and adds its "size" child ("int", 4 bytes).
    void BeginArrayTransfer(const char* name, const char* typeString, int32_t& size, uint32_t metaFlags);
    // The array node becomes variable-size and closes.
    void EndArrayTransfer();

    void Align();
    void SetVersion(int version);
    void AddMetaFlag(TransferMetaFlags flags);

    // The node being described (the last opened one).
    TypeNode& ActiveNode() { return m_Tree.m_Nodes[m_ActiveIndex]; }
    TypeTreeIterator GetActiveNode() const;

private:
    TypeTree& m_Tree;
    size_t m_ActiveIndex;                // index of the open node; meaningless while none is open
    dynamic_array<uint32_t> m_OpenNodes; // indices of the open nodes, the root first
    uintptr_t m_ObjectStart;
    size_t m_ObjectSize;
    uintptr_t m_ScriptStart;
    size_t m_ScriptSize;
    int32_t m_Index; // the running field index
};
