#pragma once
// The collider pairs scripts told to ignore each other, by instance ID (the lower first), so a
// pair is one entry whichever collider is named first. Read by the contact filter, changed by the
// manager (which also makes Box2D filter the pair again). Main thread only.
#include <set>
#include <utility>

namespace Physics2D
{
class IgnoredPairs2D
{
public:
    // Whether the set changed.
    bool Add(int instanceIDA, int instanceIDB);
    bool Remove(int instanceIDA, int instanceIDB);
    bool Contains(int instanceIDA, int instanceIDB) const;
    // Drops every pair of the collider.
    void RemoveAllOf(int instanceID);

private:
    static std::pair<int, int> Ordered(int a, int b);

    std::set<std::pair<int, int>> m_Pairs;
};

// The module's set.
IgnoredPairs2D& GetIgnoredPairs2D();
} // namespace Physics2D
