#pragma once
// A small compiled humanoid avatar shared by the avatar tests: a five-node avatar skeleton (a
// root above hips, spine, head and left upper leg), its human skeleton of the last four nodes
// with axes on two of them, both hands (the left with its thumb), a handle and a collider, the
// maps between the skeletons; no root-motion bone.
#include <cstdint>
#include "Runtime/Animation/AnimationMemoryList.h"

struct AvatarConstant;

constexpr uint32_t kTestAvatarNodes = 5;
constexpr uint32_t kTestHumanNodes = 4;

AvatarConstant* MakeTestAvatar(AnimationMemoryList& memory);
// Checks every value MakeTestAvatar set (a record written null reads back as its default).
void ExpectTestAvatar(const AvatarConstant& avatar);
