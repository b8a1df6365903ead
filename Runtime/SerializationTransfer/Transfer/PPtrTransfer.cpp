/*
 * Converts instance IDs to and from their file-relative form through one process-wide remapper
 * pointer. Each conversion loads the pointer once and uses that copy for both the test and the
 * call. The remapper is not owned, so it must stay alive while installed.
 */
#include "Runtime/SerializationTransfer/Transfer/PPtrTransfer.h"

#include <atomic>

namespace
{
std::atomic<SerializedObjectIdentifierRemapper*> s_Remapper{nullptr};
}

SerializedObjectIdentifierRemapper* SetSerializedObjectIdentifierRemapper(SerializedObjectIdentifierRemapper* remapper)
{
    return s_Remapper.exchange(remapper);
}

void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier)
{
    if (SerializedObjectIdentifierRemapper* remapper = s_Remapper.load(std::memory_order_acquire))
    {
        remapper->InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
        return;
    }
    identifier.localSerializedFileIndex = 0;
    identifier.localIdentifierInFile = instanceID;
}

void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    if (SerializedObjectIdentifierRemapper* remapper = s_Remapper.load(std::memory_order_acquire))
    {
        remapper->LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
        return;
    }
    // Only identifiers that fit an instance ID name an object here.
    const int64_t local = identifier.localIdentifierInFile;
    // The range test runs before the narrowing cast: in file 0, identifier 5 gives 5, while
    // 2147483648 or a non-zero file index gives 0.
    instanceID =
        identifier.localSerializedFileIndex == 0 && local >= INT32_MIN && local <= INT32_MAX ? int32_t(local) : 0;
}
