#pragma once
// RemapPPtrTransfer: the kind that visits every persistent pointer of an object. Each pointer's
// instance ID goes through a GenerateIDFunctor together with the meta flags in force; with the
// reading switch on, the functor's result is stored back into the pointer. Every other field is
// skipped, and values that cannot hold pointers are not even walked.
//
// Meta flags nest: a field given with non-zero meta flags pushes them (ORed with the enclosing
// ones) for its duration, so a pointer inside a field flagged kMetaDependencyPPtr sees 0x40.
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/TransferBase.h"

class GenerateIDFunctor
{
public:
    // The new instance ID for a pointer's old one, given the meta flags in force.
    virtual int32_t MapInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};

class RemapPPtrTransfer : public TransferBase
{
public:
    // No functor yet; the meta-flag stack holds its bottom 0.
    RemapPPtrTransfer(TransferInstructionFlags flags, bool readPPtrs);

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_GenerateIDFunctor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }

    bool IsReadingPPtr() const { return m_ReadPPtrs; }
    bool IsWritingPPtr() const { return true; }
    bool IsRemapPPtrTransfer() const { return true; }
    bool DidReadLastPPtrProperty() const { return true; }

    // Pushes (flags OR the top) and makes it current; PopMetaFlag restores the previous top.
    // Pushes and pops pair up; the bottom 0 is never popped.
    void PushMetaFlag(TransferMetaFlags flags);
    void PopMetaFlag();
    // ORs flags into the top and into the current flags.
    void AddMetaFlag(TransferMetaFlags flags);
    TransferMetaFlags GetMetaFlags() const { return m_CachedMetaFlags; }

    // The functor's new ID for an old one under the current meta flags (the ID unchanged
    // without a functor).
    int32_t GetNewInstanceIDforOldInstanceID(int32_t oldInstanceID);
    // A pointer field: passes its ID through the functor and, when reading, stores the result.
    void RemapInstanceID(int32_t& instanceID);

    template<class T> void Transfer(T& data, const char* /*name*/, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        if constexpr (SerializeTraits<T>::MightContainPPtr())
        {
            if (metaFlags != kNoTransferFlags)
            {
                PushMetaFlag(metaFlags);
                SerializeTraits<T>::Transfer(data, *this);
                PopMetaFlag();
            }
            else
            {
                SerializeTraits<T>::Transfer(data, *this);
            }
        }
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* /*typeName*/,
                                TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T> void TransferBasicData(T& /*data*/) {}

    template<class T> void TransferSTLStyleArray(T& data, TransferMetaFlags /*metaFlags*/ = kNoTransferFlags)
    {
        typedef typename SerializeTraits<T>::value_type Element;
        if constexpr (SerializeTraits<Element>::MightContainPPtr())
        {
            for (auto& element : data)
                SerializeTraits<Element>::Transfer(element, *this);
        }
    }

    // Map values are visited in place. Keys are const inside the container: when they may hold
    // pointers, the elements are visited as copies and, when reading, the container is rebuilt.
    template<class T> void TransferSTLStyleMap(T& data, TransferMetaFlags /*metaFlags*/ = kNoTransferFlags)
    {
        typedef typename SerializeTraits<T>::value_type Element;
        if constexpr (SerializeTraits<Element>::MightContainPPtr())
        {
            constexpr bool kIsMap = requires { typename T::mapped_type; };
            constexpr bool kKeyMightContainPPtr = SerializeTraits<typename T::key_type>::MightContainPPtr();
            if constexpr (kIsMap && !kKeyMightContainPPtr)
            {
                for (auto& element : data)
                    SerializeTraits<typename T::mapped_type>::Transfer(element.second, *this);
            }
            else
            {
                std::vector<Element> copies(data.begin(), data.end());
                for (auto& element : copies)
                    SerializeTraits<Element>::Transfer(element, *this);
                if (m_ReadPPtrs)
                {
                    data.clear();
                    for (auto& element : copies)
                        data.insert(std::move(element));
                }
            }
        }
    }

    void TransferTypeless(uint32_t* /*byteSize*/, const char* /*name*/,
                          TransferMetaFlags /*metaFlags*/ = kNoTransferFlags)
    {
    }
    void TransferTypelessData(uint32_t /*byteSize*/, void* /*data*/, TransferMetaFlags /*metaFlags*/ = kNoTransferFlags)
    {
    }

private:
    GenerateIDFunctor* m_GenerateIDFunctor;
    dynamic_array<TransferMetaFlags> m_MetaMaskStack; // bottom element 0, never popped
    TransferMetaFlags m_CachedMetaFlags;              // copy of the stack's top
    bool m_ReadPPtrs;
};
