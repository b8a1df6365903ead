using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// A path over the navigation mesh, calculated by <see cref="NavMesh.CalculatePath"/>: its
    /// status and its corners from the source to the target.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class NavMeshPath
    {
        // The address of the native path the constructor allocates.
        internal IntPtr m_Ptr;
        internal Vector3[] m_corners;

        /// <summary>An invalid path without corners (the runtime makes its native path).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern NavMeshPath();

        /// <summary>Frees the native path.</summary>
        ~NavMeshPath()
        {
            DestroyNavMeshPath();
        }

        /// <summary>The corners from the source to the target (none for an invalid path).</summary>
        public Vector3[] corners
        {
            get
            {
                if (m_corners == null)
                    m_corners = CalculateCornersInternal();
                return m_corners;
            }
        }

        /// <summary>Whether the path is complete, partial or invalid.</summary>
        public extern NavMeshPathStatus status { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Forgets the path: no corners, invalid.</summary>
        public void ClearCorners()
        {
            ClearCornersInternal();
            m_corners = null;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void DestroyNavMeshPath();
        /// <summary>
        /// Writes the path's corners into <paramref name="results"/> (as many as fit) and returns
        /// how many were written.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetCornersNonAlloc(Vector3[] results);

        [MethodImpl(MethodImplOptions.InternalCall)] extern Vector3[] CalculateCornersInternal();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void ClearCornersInternal();
    }
}
