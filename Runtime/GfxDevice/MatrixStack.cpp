/*
 * Keeps the depth between 1 and kMaxDepth: a push or pop that would leave that range logs an error
 * and returns before touching the stack.
 */
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

void MatrixStack::SetIdentity()
{
    m_Depth = 1;
    m_Matrices[0].SetIdentity();
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    if (m_Depth >= kMaxDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    m_Matrices[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}
