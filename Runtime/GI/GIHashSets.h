#pragma once
// Sets keyed by 128-bit hashes, with a content hash that tells in one comparison whether two sets
// hold the same keys: what the GI runtime keeps of the lights, systems and probe sets it has
// handed the kit, and what it wants the kit to hold.
//
// SortedHashSet holds bare hashes; SortedHashEntrySet holds entries whose `key` member is the
// hash (the content hash covers the keys only). Both append unsorted and sort themselves (by
// Hash128's order, dropping later duplicates of a key) before any read. The content hash starts
// at zero and folds in each key in sorted order with SpookyHash128 seeded by the running value;
// an empty set's is zero.
#include <algorithm>
#include <vector>
#include "Runtime/Foundation/Hash/SpookyHash.h"
#include "Runtime/Foundation/Utility/Hash128.h"

template<class Entry, class KeyOf> class SortedHashSetBase
{
public:
    void Add(const Entry& entry)
    {
        m_Entries.push_back(entry);
        m_Unsorted = true;
    }
    void Clear()
    {
        m_Entries.clear();
        m_Unsorted = false;
    }
    // Copies the last entry over the one of this key and shortens the set.
    bool Erase(const Hash128& key)
    {
        Sort();
        const auto found = Find(key);
        if (found == m_Entries.end())
            return false;
        *found = m_Entries.back();
        m_Entries.pop_back();
        m_Unsorted = true;
        return true;
    }
    bool Contains(const Hash128& key) { return Find(key) != m_Entries.end(); }
    const std::vector<Entry>& Entries()
    {
        Sort();
        return m_Entries;
    }
    size_t Size()
    {
        Sort();
        return m_Entries.size();
    }
    Hash128 ContentHash()
    {
        Sort();
        Hash128 hash;
        for (const Entry& entry : m_Entries)
            hash = SpookyHash128(&KeyOf()(entry), sizeof(Hash128), hash);
        return hash;
    }

private:
    void Sort()
    {
        if (!m_Unsorted)
            return;
        std::stable_sort(m_Entries.begin(), m_Entries.end(),
                         [](const Entry& a, const Entry& b) { return KeyOf()(a) < KeyOf()(b); });
        m_Entries.erase(std::unique(m_Entries.begin(), m_Entries.end(),
                                    [](const Entry& a, const Entry& b) { return KeyOf()(a) == KeyOf()(b); }),
                        m_Entries.end());
        m_Unsorted = false;
    }
    typename std::vector<Entry>::iterator Find(const Hash128& key)
    {
        Sort();
        const auto at = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                         [](const Entry& e, const Hash128& k) { return KeyOf()(e) < k; });
        return at != m_Entries.end() && KeyOf()(*at) == key ? at : m_Entries.end();
    }

    std::vector<Entry> m_Entries;
    bool m_Unsorted = false;
};

struct HashIsKey
{
    const Hash128& operator()(const Hash128& hash) const { return hash; }
};
template<class Entry> struct EntryKey
{
    const Hash128& operator()(const Entry& entry) const { return entry.key; }
};

using SortedHashSet = SortedHashSetBase<Hash128, HashIsKey>;
template<class Entry> using SortedHashEntrySet = SortedHashSetBase<Entry, EntryKey<Entry>>;

// What turns a current entry set into a wanted set: the current entries whose key is not wanted
// and the wanted entries whose key is not current, each in key order. Equal keys are unchanged,
// whatever else their entries hold. Empty when both content hashes are equal.
template<class Entry, class Wanted> struct SetDifference
{
    std::vector<Entry> removed;
    std::vector<Wanted> added;
    size_t Count() const { return removed.size() + added.size(); }
};

template<class Entry, class CurrentSet, class WantedSet, class WantedKey>
SetDifference<Entry, typename std::decay<decltype(std::declval<WantedSet&>().Entries()[0])>::type> ComputeSetDifference(
    CurrentSet& current, WantedSet& wanted, WantedKey wantedKey)
{
    using Wanted = typename std::decay<decltype(wanted.Entries()[0])>::type;
    SetDifference<Entry, Wanted> difference;
    if (current.ContentHash() == wanted.ContentHash())
        return difference;
    const std::vector<Entry>& have = current.Entries();
    const std::vector<Wanted>& want = wanted.Entries();
    size_t i = 0, j = 0;
    while (i < have.size() || j < want.size())
    {
        if (j == want.size() || (i < have.size() && have[i].key < wantedKey(want[j])))
            difference.removed.push_back(have[i++]);
        else if (i == have.size() || wantedKey(want[j]) < have[i].key)
            difference.added.push_back(want[j++]);
        else
            ++i, ++j;
    }
    return difference;
}
