#pragma once
// The stored form of a persistent pointer, shared by every pointer type (PPtr<T>,
// ImmediatePtr<T>) and every transfer kind.
//
// Stream: a signed 32-bit file index, directly followed by a signed 64-bit path ID (12 bytes).
// Type tree: a "PPtr<Class>" node with the children "m_FileID" ("int") and "m_PathID"
// ("SInt64"), both kMetaInnerField.
//  - With kInstanceIDRemapping (the kind's NeedsInstanceIDRemapping), writers convert the
//    instance ID to the file-relative (local file index, local identifier) pair and readers
//    convert it back, relative to the file being transferred.
//  - Without it the instance ID itself is the file index; the path ID is written as 0 and
//    ignored when read.
//  - RemapPPtrTransfer passes the instance ID through its functor instead.
//
// A pointer type gets its traits from the generic SerializeTraits by offering
//     static const char* GetTypeString();     // "PPtr<" + class name + ">"
//     template<class TransferFunction> void Transfer(TransferFunction& transfer)
//     { TransferPPtr(m_InstanceID, transfer); }
#include <cstdint>
#include <type_traits>
#include "Runtime/SerializationTransfer/Transfer/TransferBase.h"

// The form a persistent pointer takes inside a serialized file: the file (0 = the file itself,
// n = its n-th external reference) and the identifier of the object inside that file.
struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};

// The conversions between instance IDs and the file-relative form, relative to the file being
// transferred. They forward to the installed remapper (the persistent manager). Without one the
// instance ID is kept as the identifier in file 0, so the two conversions still round-trip.
void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier);
void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                 int32_t& instanceID);

// The seam through which the persistent manager provides the two conversions.
class SerializedObjectIdentifierRemapper
{
public:
    virtual void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID,
                                                             LocalSerializedObjectIdentifier& identifier) = 0;
    virtual void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                             int32_t& instanceID) = 0;

protected:
    ~SerializedObjectIdentifierRemapper() {}
};
// Installs the remapper (null removes it) and returns the previous one. Installed once by the
// persistent manager; not meant to change while objects are transferred.
SerializedObjectIdentifierRemapper* SetSerializedObjectIdentifierRemapper(SerializedObjectIdentifierRemapper* remapper);

template<class TransferFunction> void TransferPPtr(int32_t& instanceID, TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.RemapInstanceID(instanceID);
    }
    else if (transfer.NeedsInstanceIDRemapping())
    {
        LocalSerializedObjectIdentifier identifier;
        if (transfer.IsWriting())
            InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
        transfer.Transfer(identifier.localSerializedFileIndex, "m_FileID", kMetaInnerField);
        transfer.Transfer(identifier.localIdentifierInFile, "m_PathID", kMetaInnerField);
        if (transfer.IsReading())
            LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
    }
    else
    {
        transfer.Transfer(instanceID, "m_FileID", kMetaInnerField);
        int64_t pathID = 0;
        transfer.Transfer(pathID, "m_PathID", kMetaInnerField);
    }
}
