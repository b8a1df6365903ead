#pragma once
// The stored layout of an object: its class's type tree, built by running the object's transfer
// body through ProxyTransfer.
#include <cstddef>
#include "Runtime/Serialization/Transfer/TransferFlags.h"

class Object;
class TypeTree;

// Fills the tree with the layout of the object's class: a new tree, then the object's
// ProxyTransfer operation (root "Base" typed with the class name), with field offsets relative
// to the object (its class's registered size) and, for a script component, to its managed data.
void BuildTypeTree(Object& object, TypeTree& tree, TransferInstructionFlags flags = kNoTransferInstructionFlags);

// The managed data range of a script component, provided by the scripting host; without one
// (and for objects without managed data) no script range is used.
typedef bool GetScriptingDataRangeFunction(Object& object, void*& start, size_t& size);
void SetScriptingDataRangeFunction(GetScriptingDataRangeFunction* function);
