using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Draws a mesh whose vertices follow bones and blend shapes.</summary>
    public class SkinnedMeshRenderer : Renderer
    {
        /// <summary>The bones, one per bind pose of the mesh.</summary>
        public extern Transform[] bones
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The bone whose space the bounds are in.</summary>
        public extern Transform rootBone
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The most bones that move one vertex.</summary>
        public extern SkinQuality quality
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The mesh that is skinned.</summary>
        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the bounds follow the bones while no camera sees the renderer.</summary>
        public extern bool updateWhenOffscreen
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The bounds in the root bone's space.</summary>
        public Bounds localBounds
        {
            get
            {
                Bounds value;
                INTERNAL_get_localBounds(out value);
                return value;
            }
            set { INTERNAL_set_localBounds(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localBounds(out Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localBounds(ref Bounds value);

        /// <summary>The weight of a blend shape (0 for one never set).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetBlendShapeWeight(int index);

        /// <summary>
        /// Writes the current pose, skinned in the renderer's own space, into
        /// <paramref name="mesh"/> (a plain mesh without bone weights).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BakeMesh(Mesh mesh);

        /// <summary>Sets the weight of a blend shape.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetBlendShapeWeight(int index, float value);
    }
}
