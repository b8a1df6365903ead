#pragma once
// Interface of a cluster renderer module. The player has none; the class exists so that the
// registry's slot has a type, and its constructor only sets up the virtual table.
class IClusterRenderer
{
public:
    IClusterRenderer() = default;
    virtual ~IClusterRenderer() = default;
};
