#pragma once
// The stored layout of an object: its class's type tree, built by running the object's transfer
// body through ProxyTransfer.
#include <cstddef>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

class Object;
class TypeTree;

// Fills the tree with the layout of the object's class: a new tree, then the object's
// ProxyTransfer operation (root "Base" typed with the class name), with field offsets relative
// to the object (its class's registered size); the fields of a script component's managed object
// (as the scripting host gives it) relative to that object, with TypeTree::kCommonStringFlag set.
void BuildTypeTree(Object& object, TypeTree& tree, TransferInstructionFlags flags = kNoTransferInstructionFlags);
