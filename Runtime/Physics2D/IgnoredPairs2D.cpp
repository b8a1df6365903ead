/*
 * Stores pairs of instance IDs in a set, sorting the two IDs first so that adding, removing and
 * looking up agree whatever order they are named in.
 */
#include "Runtime/Physics2D/IgnoredPairs2D.h"

namespace Physics2D
{
std::pair<int, int> IgnoredPairs2D::Ordered(int a, int b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

bool IgnoredPairs2D::Add(int instanceIDA, int instanceIDB)
{
    return m_Pairs.insert(Ordered(instanceIDA, instanceIDB)).second;
}

bool IgnoredPairs2D::Remove(int instanceIDA, int instanceIDB)
{
    return m_Pairs.erase(Ordered(instanceIDA, instanceIDB)) != 0;
}

bool IgnoredPairs2D::Contains(int instanceIDA, int instanceIDB) const
{
    // An ID paired with itself is reported as not ignored, even after Add stored it.
    return instanceIDA != instanceIDB && m_Pairs.count(Ordered(instanceIDA, instanceIDB)) != 0;
}

void IgnoredPairs2D::RemoveAllOf(int instanceID)
{
    // The ID may stand in either half.
    std::erase_if(m_Pairs, [instanceID](const std::pair<int, int>& pair) {
        return pair.first == instanceID || pair.second == instanceID;
    });
}

IgnoredPairs2D& GetIgnoredPairs2D()
{
    static IgnoredPairs2D s_Pairs;
    return s_Pairs;
}
} // namespace Physics2D
