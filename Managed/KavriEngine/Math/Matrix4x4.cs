using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A 4x4 matrix for transformations and projections, acting on column vectors. Elements are
    /// named m(row)(column).
    /// </summary>
    [Serializable]
    public struct Matrix4x4
    {
        // Column by column, as the engine stores it: the element of row r and column c is word
        // r + 4c, so that serialized script fields are read and written in place.

        /// <summary>The element in row 0, column 0.</summary>
        public float m00;

        /// <summary>The element in row 1, column 0.</summary>
        public float m10;

        /// <summary>The element in row 2, column 0.</summary>
        public float m20;

        /// <summary>The element in row 3, column 0.</summary>
        public float m30;

        /// <summary>The element in row 0, column 1.</summary>
        public float m01;

        /// <summary>The element in row 1, column 1.</summary>
        public float m11;

        /// <summary>The element in row 2, column 1.</summary>
        public float m21;

        /// <summary>The element in row 3, column 1.</summary>
        public float m31;

        /// <summary>The element in row 0, column 2.</summary>
        public float m02;

        /// <summary>The element in row 1, column 2.</summary>
        public float m12;

        /// <summary>The element in row 2, column 2.</summary>
        public float m22;

        /// <summary>The element in row 3, column 2.</summary>
        public float m32;

        /// <summary>The element in row 0, column 3.</summary>
        public float m03;

        /// <summary>The element in row 1, column 3.</summary>
        public float m13;

        /// <summary>The element in row 2, column 3.</summary>
        public float m23;

        /// <summary>The element in row 3, column 3.</summary>
        public float m33;

        /// <summary>The identity matrix: ones on the diagonal, zeros elsewhere.</summary>
        public static Matrix4x4 identity
        {
            get
            {
                Matrix4x4 m = new Matrix4x4();
                m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
                return m;
            }
        }

        /// <summary>The inverse matrix; all zeros when the matrix is singular.</summary>
        public Matrix4x4 inverse { get { return INTERNAL_CALL_Inverse(ref this); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Matrix4x4 INTERNAL_CALL_Inverse(ref Matrix4x4 m);

        /// <summary>
        /// Writes the inverse of <paramref name="m"/> into <paramref name="result"/>; false, with
        /// all zeros, when <paramref name="m"/> is singular.
        /// </summary>
        public static bool Invert(Matrix4x4 m, out Matrix4x4 result)
        {
            return INTERNAL_CALL_Invert(ref m, out result);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Invert(ref Matrix4x4 m, out Matrix4x4 result);

        /// <summary>The matrix with rows and columns swapped.</summary>
        public Matrix4x4 transpose { get { return INTERNAL_CALL_Transpose(ref this); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Matrix4x4 INTERNAL_CALL_Transpose(ref Matrix4x4 m);

        /// <summary>Whether every element lies within 0.00001 of the identity's.</summary>
        public extern bool isIdentity { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// The matrix that scales by <paramref name="s"/>, then rotates by <paramref name="q"/>,
        /// then moves by <paramref name="pos"/>.
        /// </summary>
        public static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s)
        {
            return INTERNAL_CALL_TRS(ref pos, ref q, ref s);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Matrix4x4 INTERNAL_CALL_TRS(ref Vector3 pos, ref Quaternion q, ref Vector3 s);

        /// <summary>An orthographic projection of the box between the given planes.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

        /// <summary>
        /// A perspective projection with the vertical field of view <paramref name="fov"/> in
        /// degrees, the width-to-height <paramref name="aspect"/> and the near and far planes.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    }
}
