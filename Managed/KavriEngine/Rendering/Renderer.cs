using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KavriEngine.Rendering;

namespace KavriEngine
{
    /// <summary>
    /// The base of every component that draws: its materials, shadows, lightmaps, probes, sorting
    /// and per-renderer shader values.
    /// </summary>
    public class Renderer : Component
    {
        /// <summary>The transform a statically batched renderer is placed by.</summary>
        public extern Transform staticBatchRootTransform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The static batch the renderer belongs to (0 for none).</summary>
        public extern int staticBatchIndex
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>
        /// Draws material slot <paramref name="index"/> with the
        /// mesh's sub-set <paramref name="subSetIndexForMaterial"/>.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetSubsetIndex(int index, int subSetIndexForMaterial);

        /// <summary>Whether the renderer is part of a static batch.</summary>
        public extern bool isPartOfStaticBatch
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The matrix from world space into the renderer's space.</summary>
        public Matrix4x4 worldToLocalMatrix
        {
            get
            {
                Matrix4x4 value;
                INTERNAL_get_worldToLocalMatrix(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_worldToLocalMatrix(out Matrix4x4 value);

        /// <summary>The matrix from the renderer's space into world space.</summary>
        public Matrix4x4 localToWorldMatrix
        {
            get
            {
                Matrix4x4 value;
                INTERNAL_get_localToWorldMatrix(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);

        /// <summary>Whether the renderer draws.</summary>
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How the renderer takes part in shadows.</summary>
        public extern ShadowCastingMode shadowCastingMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the renderer casts shadows.</summary>
        public extern bool castShadows
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the renderer receives shadows.</summary>
        public extern bool receiveShadows
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The renderer's own copy of its first material (made
        /// on first use); setting it sets the first material.
        /// </summary>
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The first material as shared with other renderers, or null.</summary>
        public extern Material sharedMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The renderer's own copies of its materials; setting it replaces the whole list.</summary>
        public extern Material[] materials
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The materials as shared with other renderers; setting it replaces the whole list.</summary>
        public extern Material[] sharedMaterials
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The world bounds of the renderer's game object.</summary>
        public extern Bounds bounds
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The baked lightmap the renderer uses (-1 for none).</summary>
        public extern int lightmapIndex
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The realtime lightmap the renderer uses (-1 for none).</summary>
        public extern int realtimeLightmapIndex
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The scale (x, y) and offset (z, w) of the renderer's baked lightmap coordinates.</summary>
        public Vector4 lightmapScaleOffset
        {
            get
            {
                Vector4 value;
                INTERNAL_get_lightmapScaleOffset(out value);
                return value;
            }
            set { INTERNAL_set_lightmapScaleOffset(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_lightmapScaleOffset(out Vector4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_lightmapScaleOffset(ref Vector4 value);

        /// <summary>The scale (x, y) and offset (z, w) of the renderer's realtime lightmap coordinates.</summary>
        public Vector4 realtimeLightmapScaleOffset
        {
            get
            {
                Vector4 value;
                INTERNAL_get_realtimeLightmapScaleOffset(out value);
                return value;
            }
            set { INTERNAL_set_realtimeLightmapScaleOffset(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_realtimeLightmapScaleOffset(out Vector4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_realtimeLightmapScaleOffset(ref Vector4 value);

        /// <summary>Whether a camera saw the renderer in the last frame.</summary>
        public extern bool isVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Whether light probes light the renderer.</summary>
        public extern bool useLightProbes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The transform whose position probes are looked up at (null: the bounds' centre).</summary>
        public extern Transform probeAnchor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How reflection probes light the renderer.</summary>
        public extern ReflectionProbeUsage reflectionProbeUsage
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Gives the renderer its own copy of the block's values (null removes them).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPropertyBlock(MaterialPropertyBlock properties);

        /// <summary>
        /// Copies the renderer's values into <paramref name="dest"/>
        /// (emptied when the renderer has none).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void GetPropertyBlock(MaterialPropertyBlock dest);

        /// <summary>The name of the renderer's sorting layer.</summary>
        public extern string sortingLayerName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The identifier of the renderer's sorting layer.</summary>
        public extern int sortingLayerID
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The order within the sorting layer (16 bits).</summary>
        public extern int sortingOrder
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Fills <paramref name="result"/> with the reflection probes that reach the renderer's bounds
        /// (or its probe anchor) under its <see cref="reflectionProbeUsage"/>, each with its weight; the
        /// list is emptied when none do.
        /// </summary>
        public void GetClosestReflectionProbes(List<ReflectionProbeBlendInfo> result)
        {
            if (result == null)
                throw new System.ArgumentNullException("result");
            GetClosestReflectionProbesInternal(result);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetClosestReflectionProbesInternal(List<ReflectionProbeBlendInfo> result);
    }
}
