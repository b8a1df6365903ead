#pragma once
// The kinds of asset the resources file ("resources.assets") stores, each named by its class (the
// C# type a script field referencing one is declared with): the game's assets of the kind, named
// by their resource paths, and their path IDs in the file. The resource manager's container and
// scripts' asset fields both find assets through it.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/GameDescription.h"

struct ResourceAssetKind
{
    const char* type;                                               // the class, also the C# type
    std::vector<std::string> (*paths)(const GameDescription& game); // the kind's assets, in stored order
    int64_t (*pathID)(const GameDescription& game, size_t index);   // their path IDs in the resources file
};

// Every kind, in the file's order.
const std::vector<ResourceAssetKind>& ResourceAssetKinds();

// The kind whose class is type, or null.
const ResourceAssetKind* FindResourceAssetKind(const std::string& type);

// The path ID of the asset of the kind with the path; 0 when the game has none.
int64_t ResourceAssetPathID(const GameDescription& game, const ResourceAssetKind& kind, const std::string& path);

// The path ID of the i-th text asset (text assets come first in the file).
int64_t TextAssetPathID(const GameDescription& game, size_t index);
