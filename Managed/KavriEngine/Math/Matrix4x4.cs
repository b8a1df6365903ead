using System;
using System.Globalization;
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

        /// <summary>The matrix with every element 0.</summary>
        public static Matrix4x4 zero { get { return new Matrix4x4(); } }

        /// <summary>
        /// The element of row <paramref name="row"/> and column <paramref name="column"/>, each
        /// 0 to 3; other indices throw <see cref="IndexOutOfRangeException"/>.
        /// </summary>
        public float this[int row, int column]
        {
            get { return this[CheckedIndex(row, column)]; }
            set { this[CheckedIndex(row, column)] = value; }
        }

        /// <summary>
        /// The element by index in storage order, 0 to 15: row + 4 × column. Other indices throw
        /// <see cref="IndexOutOfRangeException"/>.
        /// </summary>
        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return m00;
                    case 1: return m10;
                    case 2: return m20;
                    case 3: return m30;
                    case 4: return m01;
                    case 5: return m11;
                    case 6: return m21;
                    case 7: return m31;
                    case 8: return m02;
                    case 9: return m12;
                    case 10: return m22;
                    case 11: return m32;
                    case 12: return m03;
                    case 13: return m13;
                    case 14: return m23;
                    case 15: return m33;
                    default: throw new IndexOutOfRangeException("Invalid matrix index!");
                }
            }
            set
            {
                switch (index)
                {
                    case 0: m00 = value; break;
                    case 1: m10 = value; break;
                    case 2: m20 = value; break;
                    case 3: m30 = value; break;
                    case 4: m01 = value; break;
                    case 5: m11 = value; break;
                    case 6: m21 = value; break;
                    case 7: m31 = value; break;
                    case 8: m02 = value; break;
                    case 9: m12 = value; break;
                    case 10: m22 = value; break;
                    case 11: m32 = value; break;
                    case 12: m03 = value; break;
                    case 13: m13 = value; break;
                    case 14: m23 = value; break;
                    case 15: m33 = value; break;
                    default: throw new IndexOutOfRangeException("Invalid matrix index!");
                }
            }
        }

        private static int CheckedIndex(int row, int column)
        {
            if (row < 0 || row > 3 || column < 0 || column > 3)
                throw new IndexOutOfRangeException("Invalid matrix index!");
            return row + column * 4;
        }

        /// <summary>Column <paramref name="index"/> (0 to 3) as a vector.</summary>
        public Vector4 GetColumn(int index)
        {
            return new Vector4(this[0, index], this[1, index], this[2, index], this[3, index]);
        }

        /// <summary>Row <paramref name="index"/> (0 to 3) as a vector.</summary>
        public Vector4 GetRow(int index)
        {
            return new Vector4(this[index, 0], this[index, 1], this[index, 2], this[index, 3]);
        }

        /// <summary>Sets column <paramref name="index"/> (0 to 3).</summary>
        public void SetColumn(int index, Vector4 column)
        {
            this[0, index] = column.x;
            this[1, index] = column.y;
            this[2, index] = column.z;
            this[3, index] = column.w;
        }

        /// <summary>Sets row <paramref name="index"/> (0 to 3).</summary>
        public void SetRow(int index, Vector4 row)
        {
            this[index, 0] = row.x;
            this[index, 1] = row.y;
            this[index, 2] = row.z;
            this[index, 3] = row.w;
        }

        /// <summary>
        /// The product <paramref name="lhs"/> × <paramref name="rhs"/>:
        /// <paramref name="rhs"/> applied first.
        /// </summary>
        public static Matrix4x4 operator *(Matrix4x4 lhs, Matrix4x4 rhs)
        {
            Matrix4x4 result = new Matrix4x4();
            for (int row = 0; row < 4; ++row)
            {
                for (int column = 0; column < 4; ++column)
                {
                    result[row, column] = lhs[row, 0] * rhs[0, column] + lhs[row, 1] * rhs[1, column] +
                                          lhs[row, 2] * rhs[2, column] + lhs[row, 3] * rhs[3, column];
                }
            }
            return result;
        }

        /// <summary>The column vector <paramref name="vector"/> transformed by the matrix.</summary>
        public static Vector4 operator *(Matrix4x4 lhs, Vector4 vector)
        {
            return new Vector4(lhs.m00 * vector.x + lhs.m01 * vector.y + lhs.m02 * vector.z + lhs.m03 * vector.w,
                               lhs.m10 * vector.x + lhs.m11 * vector.y + lhs.m12 * vector.z + lhs.m13 * vector.w,
                               lhs.m20 * vector.x + lhs.m21 * vector.y + lhs.m22 * vector.z + lhs.m23 * vector.w,
                               lhs.m30 * vector.x + lhs.m31 * vector.y + lhs.m32 * vector.z + lhs.m33 * vector.w);
        }

        /// <summary>
        /// The point transformed by the full matrix, divided by the resulting w (for projections).
        /// </summary>
        public Vector3 MultiplyPoint(Vector3 point)
        {
            Vector4 result = this * new Vector4(point.x, point.y, point.z, 1.0f);
            float scale = 1.0f / result.w;
            return new Vector3(result.x * scale, result.y * scale, result.z * scale);
        }

        /// <summary>
        /// The point transformed by the matrix's rotation, scale and translation only (its last
        /// row is taken as (0, 0, 0, 1)); faster than <see cref="MultiplyPoint"/>.
        /// </summary>
        public Vector3 MultiplyPoint3x4(Vector3 point)
        {
            return new Vector3(m00 * point.x + m01 * point.y + m02 * point.z + m03,
                               m10 * point.x + m11 * point.y + m12 * point.z + m13,
                               m20 * point.x + m21 * point.y + m22 * point.z + m23);
        }

        /// <summary>The direction transformed by the matrix without its translation.</summary>
        public Vector3 MultiplyVector(Vector3 vector)
        {
            return new Vector3(m00 * vector.x + m01 * vector.y + m02 * vector.z,
                               m10 * vector.x + m11 * vector.y + m12 * vector.z,
                               m20 * vector.x + m21 * vector.y + m22 * vector.z);
        }

        /// <summary>The matrix that scales by <paramref name="vector"/> along the three axes.</summary>
        public static Matrix4x4 Scale(Vector3 vector)
        {
            Matrix4x4 m = new Matrix4x4();
            m.m00 = vector.x;
            m.m11 = vector.y;
            m.m22 = vector.z;
            m.m33 = 1.0f;
            return m;
        }

        /// <summary>Whether every column of the two matrices is equal within <see cref="Vector4.kEpsilon"/>.</summary>
        public static bool operator ==(Matrix4x4 lhs, Matrix4x4 rhs)
        {
            return lhs.GetColumn(0) == rhs.GetColumn(0) && lhs.GetColumn(1) == rhs.GetColumn(1) &&
                   lhs.GetColumn(2) == rhs.GetColumn(2) && lhs.GetColumn(3) == rhs.GetColumn(3);
        }

        /// <summary>The opposite of <c>==</c>.</summary>
        public static bool operator !=(Matrix4x4 lhs, Matrix4x4 rhs) { return !(lhs == rhs); }

        /// <summary>
        /// Whether <paramref name="other"/> is a <see cref="Matrix4x4"/> with exactly the same
        /// elements (unlike <c>==</c>, no tolerance).
        /// </summary>
        public override bool Equals(object other)
        {
            if (!(other is Matrix4x4))
                return false;
            Matrix4x4 m = (Matrix4x4)other;
            for (int i = 0; i < 16; ++i)
            {
                if (!this[i].Equals(m[i]))
                    return false;
            }
            return true;
        }

        /// <summary>A hash of the elements, consistent with <see cref="Equals"/>.</summary>
        public override int GetHashCode()
        {
            return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
                   (GetColumn(3).GetHashCode() >> 1);
        }

        /// <summary>The four rows, one a line, elements with five decimals separated by tabs.</summary>
        public override string ToString()
        {
            string text = "";
            for (int row = 0; row < 4; ++row)
            {
                text += String.Format(CultureInfo.InvariantCulture, "{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n", this[row, 0],
                                      this[row, 1], this[row, 2], this[row, 3]);
            }
            return text;
        }
    }
}
