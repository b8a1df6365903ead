#pragma once
// The walk shared by the value-array operations: one call per masked type, in the order
// position, rotation, scale, float, integer, with the matching arrays of each record given
// (value arrays or masks alike, since both name their arrays the same).
#include "Runtime/Animator/Values/ValueArray.h"

template<class First, class Second, class Third, class Visit>
void ForEachMaskedType(First& first, Second& second, Third& third, Visit visit)
{
    visit(first.m_PositionValues, second.m_PositionValues, third.m_PositionValues);
    visit(first.m_QuaternionValues, second.m_QuaternionValues, third.m_QuaternionValues);
    visit(first.m_ScaleValues, second.m_ScaleValues, third.m_ScaleValues);
    visit(first.m_FloatValues, second.m_FloatValues, third.m_FloatValues);
    visit(first.m_IntValues, second.m_IntValues, third.m_IntValues);
}
