/*
 * Holds the single installed lookup as a plain pointer that it never deletes.
 */
#include "Runtime/SerializationTransfer/FileSystem/HandlerLookup.h"

namespace
{
HandlerLookup* s_HandlerLookup = nullptr;
}

HandlerLookup* GetHandlerLookup() { return s_HandlerLookup; }

void SetHandlerLookup(HandlerLookup* lookup) { s_HandlerLookup = lookup; }
