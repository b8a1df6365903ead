/*
 * Refills a bucket when its sender next asks, from the time since its last request, so no timer is
 * needed.
 */
#include "Tools/MasterServer/MasterServerRateLimiter.h"

#include <algorithm>

bool MasterServerRateLimiter::Allow(const NetKit::SystemAddress& sender, int64_t nowMilliseconds)
{
    auto found = m_Buckets.find(sender);
    if (found == m_Buckets.end())
    {
        if (m_Buckets.size() >= m_MaxSenders && !m_Buckets.empty())
            m_Buckets.erase(std::min_element(m_Buckets.begin(), m_Buckets.end(), [](const auto& a, const auto& b) {
                return a.second.last < b.second.last;
            }));
        // A new sender starts with a full bucket.
        found = m_Buckets.emplace(sender, Bucket{m_Burst, nowMilliseconds}).first;
    }
    Bucket& bucket = found->second;
    double elapsed = double(std::max<int64_t>(0, nowMilliseconds - bucket.last)) / 1000.0;
    // At 10 tokens a second, 250 ms add 2.5; a refused request keeps its fraction of a token.
    bucket.tokens = std::min(m_Burst, bucket.tokens + elapsed * m_Rate);
    bucket.last = nowMilliseconds;
    if (bucket.tokens < 1.0)
        return false;
    bucket.tokens -= 1.0;
    return true;
}
