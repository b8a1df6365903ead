#pragma once
// Room in a sparsehash dense_hash_map that is set never to shrink, without unbounded growth.
//
// Tables that are filled and emptied again and again (a load's worth of objects at a time) are
// set never to shrink, so that the next fill does not rehash them up from the minimum size. An
// erased entry stays behind as a "deleted" bucket, and when live and deleted buckets together
// reach the growth limit the library rehashes; with shrinking switched off it then doubles the
// table even when the live entries would fit, so such a table grows without end.
//
// The owner counts its erasures (an upper bound of the deleted buckets: the library reuses some)
// and calls ReserveDenseHashMap before inserting. When the deleted buckets are what would push
// the table over its limit, they are cleared out in place: the live entries are set aside, the
// buckets emptied (same array, no memory handed back and faulted in again) and the entries put
// back. Only when the live entries themselves need the room does the table grow.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

template<class Map> void ReserveDenseHashMap(Map& map, size_t& erasedSinceCleared, size_t incoming)
{
    const size_t limit = size_t(float(map.bucket_count()) * map.max_load_factor());
    if (map.size() + erasedSinceCleared + incoming <= limit)
        return;
    if (erasedSinceCleared != 0)
    {
        typedef std::pair<typename Map::key_type, typename Map::data_type> Entry;
        typedef typename std::allocator_traits<typename Map::allocator_type>::template rebind_alloc<Entry>
            EntryAllocator;
        std::vector<Entry, EntryAllocator> live(map.begin(), map.end());
        map.clear_no_resize();
        map.insert(live.begin(), live.end());
        erasedSinceCleared = 0;
    }
    if (map.size() + incoming > limit)
        map.resize(map.size() + incoming);
}

// Empties the table, keeping its buckets.
template<class Map> void ClearDenseHashMap(Map& map, size_t& erasedSinceCleared)
{
    map.clear_no_resize();
    erasedSinceCleared = 0;
}
