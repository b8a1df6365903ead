#pragma once
// Writing an object of the engine's own classes into a file the builder makes: the object's
// stored form (its type tree and its streamed bytes) added under a path ID, with its references
// to other objects given as placeholders that PlaceholderReferences turns into the stored
// (file index, path ID) of the objects they stand for.
#include <cstdint>
#include <vector>
#include "Runtime/SerializationTransfer/Transfer/PPtrTransfer.h"

class Object;
class SerializedFileWriter;

// Each reference is given a placeholder instance ID (1, 2, ...) naming a stored object; the
// remapper is installed only around one object's transfer.
class PlaceholderReferences final : public SerializedObjectIdentifierRemapper
{
public:
    // The placeholder instance ID that stands for the object at pathID of file fileIndex (the same
    // one each time it is asked for: references to one object compare equal).
    int32_t Add(int32_t fileIndex, int64_t pathID);
    void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID,
                                                     LocalSerializedObjectIdentifier& identifier) override;
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier&,
                                                     int32_t& instanceID) override;

private:
    std::vector<LocalSerializedObjectIdentifier> m_Stored;
};

// Adds object's stored form at pathID, its references resolved through references.
void WriteEngineObject(Object& object, int64_t pathID, PlaceholderReferences& references, SerializedFileWriter& file);
