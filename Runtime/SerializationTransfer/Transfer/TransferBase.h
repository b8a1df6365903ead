#pragma once
// TransferBase: the state and the default answers every transfer kind starts with.
//
// Every serialized class has one member template
//     template<class TransferFunction> void Transfer(TransferFunction& transfer);
// that names each serialized field once, in a fixed order:
//     transfer.Transfer(m_Value, "m_Value");                 // type name from SerializeTraits
//     transfer.Transfer(m_Target, "m_Target", kMetaDependencyPPtr);
//     transfer.TransferWithTypeString(m_Mode, "m_Mode", "int");
//     transfer.Align();                                      // after 1- and 2-byte fields
// It first calls its base class's Transfer, so fields appear base first. The same body serves
// every kind: streamed reading and writing (StreamedBinaryRead/Write), reading through a
// stored type tree (SafeBinaryRead), describing the layout (ProxyTransfer), visiting every
// persistent pointer (RemapPPtrTransfer) and writing relocatable blobs (BlobWrite). The kind is
// the template argument, so each field operation compiles to that kind's own code.
//
// Operations every kind offers to class bodies and to the shared transfers of SerializeTraits.h:
//   Transfer(data, name, metaFlags), TransferWithTypeString(data, name, typeName, metaFlags),
//   TransferBasicData(scalar), TransferSTLStyleArray(container, metaFlags),
//   TransferSTLStyleMap(associative container, metaFlags), TransferTypeless(size*, name,
//   metaFlags), TransferTypelessData(size, data, metaFlags), and the no-op or constant
//   operations below, which kinds override where they matter.
//
// Rules binding for every body: each field is transferred exactly once; a field inside a
// condition depends only on values already transferred or on flags, never on state that
// differs between writer and reader; containers store their element count before the elements.
#include <cstdint>
#include "Runtime/Foundation/Memory/MemoryLabels.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

// The platform a transfer builds data for; -2 means "no target" (the running player).
typedef int32_t BuildTargetPlatform;
enum : int32_t
{
    kBuildNoTargetPlatform = -2,
    kBuildAnyPlayerData = -1
};

struct BuildTargetSelection
{
    BuildTargetPlatform platform;
    int32_t subTarget;

    constexpr BuildTargetSelection() : platform(kBuildNoTargetPlatform), subTarget(0) {}
    constexpr BuildTargetSelection(BuildTargetPlatform inPlatform, int32_t inSubTarget)
        : platform(inPlatform), subTarget(inSubTarget)
    {
    }
    static constexpr BuildTargetSelection NoTarget() { return BuildTargetSelection(kBuildNoTargetPlatform, 0); }

    constexpr bool operator==(const BuildTargetSelection& o) const
    {
        return platform == o.platform && subTarget == o.subTarget;
    }
};

// Which side file of a serialized file an array's bytes are taken from, in the order of the
// extensions "resG", "res" and "resS".
enum ActiveResourceImage : int32_t
{
    kResourceImageNotActive = -1,
    kResourceImageResG = 0,
    kResourceImageRes = 1,
    kResourceImageResS = 2,
    kResourceImageCount = 3
};

// The transfer kinds (each derives from TransferBase). The streamed kinds are templates over
// the byte order: false (0) = the machine's own, true (1) = the opposite, every scalar swapped.
template<bool kSwap> class StreamedBinaryRead;
template<bool kSwap> class StreamedBinaryWrite;
class SafeBinaryRead;
class ProxyTransfer;
class RemapPPtrTransfer;
class BlobWrite;

class TransferBase
{
public:
    TransferBase() : m_Flags(kNoTransferInstructionFlags), m_UserData(nullptr), m_MemLabel(kMemDefault) {}

    // The instruction flags, fixed for the whole transfer.
    TransferInstructionFlags GetFlags() const { return m_Flags; }
    bool IsFlagSet(TransferInstructionFlags mask) const { return HasFlag(m_Flags, mask); }

    // An untyped pointer the caller may set and the transfer bodies may read.
    void SetUserData(void* userData) { m_UserData = userData; }
    void* GetUserData() const { return m_UserData; }

    // The label under which a reading transfer allocates what it creates (containers that were
    // empty, strings).
    MemLabelId GetMemoryLabel() const { return m_MemLabel; }

    // Queries; the comments name the kinds that answer otherwise.
    bool IsReading() const { return false; }                    // both streamed readers, SafeBinaryRead
    bool IsWriting() const { return false; }                    // both streamed writers, BlobWrite
    bool IsReadingPPtr() const { return false; }                // SafeBinaryRead; RemapPPtrTransfer's switch
    bool IsWritingPPtr() const { return false; }                // RemapPPtrTransfer, BlobWrite
    bool IsRemapPPtrTransfer() const { return false; }          // RemapPPtrTransfer
    bool IsReadingBackwardsCompatible() const { return false; } // SafeBinaryRead
    bool IsSerializingForGameRelease() const { return true; }
    bool IsWritingGameReleaseData() const { return false; } // BlobWrite
    bool ConvertEndianess() const { return false; }         // the swapped kinds, SafeBinaryRead (0x200)
    bool NeedsInstanceIDRemapping() const { return false; } // writers, BlobWrite, SafeBinaryRead (0x1)
    bool NeedNonCriticalMetaFlags() const { return false; } // ProxyTransfer without 0x2000
    bool DidReadLastProperty() const { return false; }
    bool DidReadLastPPtrProperty() const { return false; }
    bool AssetMetaDataOnly() const { return false; }
    bool IsSerializingDebugProperties() const { return false; }
    bool IsSerializingForInspector() const { return false; }

    // Versioning. Streamed kinds never see old layouts: the version queries answer false and
    // IsCurrentVersion true. SafeBinaryRead answers them from the stored type tree.
    bool IsCurrentVersion() const { return true; }
    bool IsOldVersion(int /*version*/) const { return false; }
    bool IsVersionSmallerOrEqual(int /*version*/) const { return false; }
    bool IsBuildingTargetPlatform(BuildTargetPlatform /*platform*/) const { return false; }
    bool ReadStreamingInfo(void* /*info*/) const { return false; }
    BuildTargetSelection GetBuildingTarget() const { return BuildTargetSelection::NoTarget(); }

    // Operations that do nothing unless a kind overrides them.
    void SetVersion(int /*version*/) {}
    void AddMetaFlag(TransferMetaFlags /*flags*/) {}
    void EnableResourceImage(ActiveResourceImage /*image*/) {}
    void Align() {}
    void BeginMetaGroup(const char* /*name*/) {}
    void EndMetaGroup() {}

protected:
    TransferInstructionFlags m_Flags;
    void* m_UserData;
    MemLabelId m_MemLabel;
};
