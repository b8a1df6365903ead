#pragma once
// Requests per connection: each sender has a bucket that fills at `rate` tokens a second up to
// `burst`; a request takes one token or is refused. The table holds at most `maxSenders`
// buckets; a new sender beyond that replaces the one heard from longest ago.
#include "External/NetKit/NetKitAddress.h"

#include <cstdint>
#include <map>

class MasterServerRateLimiter
{
public:
    MasterServerRateLimiter(double rate, double burst, size_t maxSenders)
        : m_Rate(rate), m_Burst(burst), m_MaxSenders(maxSenders)
    {
    }
    // `nowMilliseconds` is any monotonic clock.
    bool Allow(const NetKit::SystemAddress& sender, int64_t nowMilliseconds);
    void Forget(const NetKit::SystemAddress& sender) { m_Buckets.erase(sender); }
    size_t GetSenderCount() const { return m_Buckets.size(); }

private:
    struct Bucket
    {
        double tokens = 0;
        int64_t last = 0;
    };
    double m_Rate;
    double m_Burst;
    size_t m_MaxSenders;
    std::map<NetKit::SystemAddress, Bucket> m_Buckets;
};
