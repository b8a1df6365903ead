#pragma once
// The records of audio mixers, their groups, effects and snapshots: plain data the description's reader fills and the
// writers read (AudioMixerAssets.h: the JSON form, the reading and the stored layout). They are part of the game
// description (GameDescription.h) and include no reader or writer.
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
};
