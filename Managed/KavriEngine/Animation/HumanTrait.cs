using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The humanoid model every humanoid avatar shares: 54 human bones (24 of the body, 15 of each hand) and 92
    /// muscles (52 of the body, 20 of each hand), each muscle turning one bone about one axis.
    /// </summary>
    public static class HumanTrait
    {
        /// <summary>The number of muscles (92).</summary>
        public static extern int MuscleCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The muscles' names, in muscle order.</summary>
        public static extern string[] MuscleName { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The number of human bones (54).</summary>
        public static extern int BoneCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The human bones' names, in bone order.</summary>
        public static extern string[] BoneName { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The muscle that turns a bone about an axis (0 x, 1 y, 2 z), or -1.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int MuscleFromBone(int i, int dofIndex);

        /// <summary>The bone a muscle turns, or -1.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int BoneFromMuscle(int i);

        /// <summary>Whether every humanoid description must map the bone.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool RequiredBone(int i);

        /// <summary>The number of required bones (15).</summary>
        public static extern int RequiredBoneCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the avatar gives a body bone a collider.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasCollider(Avatar avatar, int i);

        /// <summary>A muscle's default lower limit in degrees (0 outside 0 to 91).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetMuscleDefaultMin(int i);

        /// <summary>A muscle's default upper limit in degrees (0 outside 0 to 91).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetMuscleDefaultMax(int i);
    }
}
