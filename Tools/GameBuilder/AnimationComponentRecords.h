#pragma once
// The records of animation components: plain data the description's reader fills and the writers
// read (AnimationComponentWriter.h: the JSON form, the reading and the stored layout). They are
// part of the game description (GameDescription.h), which includes them; the header includes no
// reader or writer, so the description never reaches one.
#include <cstdint>
#include <string>
#include <vector>

struct AnimationComponentDescription
{
    bool enabled = true;
    std::string clip;
    std::vector<std::string> clips;
    bool playAutomatically = true;
    int32_t wrapMode = 0;
    bool animatePhysics = false;
    int32_t cullingType = 0;
};

struct AnimatorComponentDescription
{
    bool enabled = true;
    std::string controller; // path of one of the game's animator controllers; empty for none
    std::string avatar;     // path of one of the game's avatars; empty for none
    bool applyRootMotion = false;
    int32_t updateMode = 0;
    int32_t cullingMode = 0;
    bool optimizeTransformHierarchy = false; // the bones live only in the avatar's skeleton
};
