#pragma once
// The stored start every behaviour component shares: the owning game object's link, the enabled
// byte and the alignment after it. Each behaviour's own fields follow.
#include <cstdint>

class ObjectDataBuilder;

void WriteBehaviourStart(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out);
