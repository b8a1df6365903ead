#pragma once
// A fixed-depth stack of 16 matrices behind the scripting API's matrix push and pop. The top
// is the entry at depth - 1; a push stores the matrix in the current top and deepens the
// stack, so a push followed by a pop leaves the pushed matrix on top.
#include "Runtime/Foundation/Math/Matrix4x4.h"

class MatrixStack
{
public:
    enum
    {
        kMaxDepth = 16
    };

    MatrixStack() { SetIdentity(); }

    // Depth 1, top = identity.
    void SetIdentity();
    // Logs "Matrix stack full depth reached" and changes nothing at depth 16.
    void Push(const Matrix4x4f& matrix);
    // Logs "Matrix stack empty" and changes nothing at depth 1.
    void Pop();
    Matrix4x4f& GetTop() { return m_Matrices[m_Depth - 1]; }
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kMaxDepth];
    int m_Depth; // 1 to 16
};
