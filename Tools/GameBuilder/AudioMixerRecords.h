#pragma once
// The records of audio mixers, their groups, effects and snapshots: plain data the description's
// reader fills and the writers read (AudioMixerAssets.h: the JSON form, the reading and the stored
// layout). They are part of the game description (GameDescription.h), which includes them; the
// header includes no reader or writer, so the description never reaches one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AudioMixerConstant;

struct AudioMixerAssetDescription
{
    std::string path;
    float suspendThreshold = -80.0f;
    bool enableSuspend = true;
    std::vector<std::string> groupNames;
    std::vector<std::string> snapshotNames;
    size_t startSnapshot = 0;
    std::shared_ptr<AudioMixerConstant> constant; // compiled when read

    // The objects it is stored as: the mixer, its groups, then its snapshots.
    size_t ObjectCount() const { return 1 + groupNames.size() + snapshotNames.size(); }
};
