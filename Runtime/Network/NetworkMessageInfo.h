#pragma once
// What a state callback and a remote procedure learn about the message: the time stamp in
// seconds (-1 when packing), the sender's player number (-1 when packing) and the view ID.
#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>

struct NetworkMessageInfo // 24 bytes, as scripts see it
{
    double timeStamp = -1.0;
    int32_t sender = -1;
    NetworkViewID viewID;
};
static_assert(sizeof(NetworkMessageInfo) == 24, "scripts see the message info as 24 bytes");
