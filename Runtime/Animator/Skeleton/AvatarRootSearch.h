#pragma once
// Path hashes of transforms and the search for the transform that plays an avatar's root. A
// transform's path hash is the CRC-32 of the "/"-separated names from the avatar root down to it
// (the root itself has the empty path); hashes are extended one name at a time while a hierarchy
// is walked, from a running register (kPathHashStart for the empty path), so no path text is
// built.
//
// The avatar root is the transform at or below the Animator's whose subtree holds the most
// skeleton nodes at their exact paths (by path), or, for an optimised hierarchy whose remaining
// transforms hang directly below the root, whose children carry the most node names (by name).
// Main thread only, while the hierarchy is not changed.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Hash/CRC32.h"

class Transform;
namespace Rig
{
struct Skeleton;
}

inline constexpr uint32_t kPathHashStart = kCRC32Start;

// The register of the path extended by one name ("/" first unless the path is empty).
uint32_t AppendPathHash(uint32_t parentRegister, const char* name);
// The path hash of a register.
inline uint32_t PathHashOf(uint32_t pathRegister) { return CRC32Finish(pathRegister); }

// The child of parent whose path hash is target, trying the children from `start` on (wrapping);
// its register goes to childRegister. Null when none has it.
Transform* FindChildWithPathHash(const Transform& parent, uint32_t parentRegister, uint32_t target,
                                 uint32_t& childRegister, int start);
// The number of skeleton nodes below node `parent` found as transforms at their paths below t.
int CountSkeletonPathMatches(const Transform& t, const Rig::Skeleton& skeleton, uint32_t parent, uint32_t tRegister);
// Per child of t and skeleton node: 1 when the child's name hash is the node's name hash.
int CountSkeletonNameMatches(const Transform& t, const uint32_t* nameHashes, uint32_t nameCount);
// t, then each child's subtree in child order.
void CollectTransformsDepthFirst(Transform& t, std::vector<Transform*>& transforms);
// The best candidate at or below start (the first in depth-first order wins a tie); null when no
// candidate matches anything.
Transform* FindAvatarRootTransform(const Rig::Skeleton& skeleton, const uint32_t* nameHashes, uint32_t nameCount,
                                   Transform& start, bool byPath);
