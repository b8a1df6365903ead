using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Optimising the transform hierarchy of a character driven by an Animator.</summary>
    public class AnimatorUtility
    {
        /// <summary>
        /// Removes the bone transforms of the game object's Animator that nothing else needs: its skinned meshes
        /// then skin from the Animator's own skeleton pose. The transforms named by the last part of each exposed
        /// path stay, directly below the avatar root, and follow the animated bones.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OptimizeTransformHierarchy(GameObject go, string[] exposedTransforms);

        /// <summary>Builds the bone transforms of the game object's Animator again from its avatar.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeoptimizeTransformHierarchy(GameObject go);
    }
}
