/*
 * Gives hand and human records their starting values, with index slots at -1 and masses
 * normalised, and decides when a constant counts as human.
 */
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include <algorithm>
#include <iterator>

namespace
{
// The default masses of the body bones, in body-bone order.
constexpr float kDefaultBoneMasses[kHumanBodyBoneCount] = {12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f,
                                                           24.0f, 1.0f,  4.0f,  0.5f, 0.5f, 2.0f, 2.0f, 1.5f,
                                                           1.5f,  0.5f,  0.5f,  0.2f, 0.2f, 0.0f, 0.0f, 0.0f};

} // namespace

// Zero would be a real node index, so unset fingers need -1.
Rig::Hand::Hand() { std::fill(std::begin(m_HandBoneIndex), std::end(m_HandBoneIndex), -1); }

Rig::Human::Human()
{
    std::fill(std::begin(m_HumanBoneIndex), std::end(m_HumanBoneIndex), -1);
    std::fill(std::begin(m_ColliderIndex), std::end(m_ColliderIndex), -1);
    GetDefaultHumanBoneMasses(m_HumanBoneMass);
}

void GetDefaultHumanBoneMasses(float (&masses)[kHumanBodyBoneCount])
{
    float sum = 0.0f;
    for (float mass : kDefaultBoneMasses)
        sum += mass;
    // The masses sum to 82.5, so the hips' 12 becomes about 0.145 and the chest's 24 about 0.291.
    for (int i = 0; i < kHumanBodyBoneCount; ++i)
        masses[i] = float(double(kDefaultBoneMasses[i]) / double(sum));
}

bool IsHumanAvatarConstant(const AvatarConstant& constant)
{
    const Rig::Human* human = constant.m_Human.Get();
    return human != nullptr && SkeletonNodeCount(human->m_Skeleton.Get()) > 0;
}
