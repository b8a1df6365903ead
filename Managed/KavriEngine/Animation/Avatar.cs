using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The description of a character's skeleton an <see cref="Animator"/> animates through: its bones, and
    /// for a humanoid the human bones, their rotation axes and muscle limits.
    /// </summary>
    public class Avatar : Object
    {
        /// <summary>Avatars come from the game's data.</summary>
        protected Avatar()
        {
        }

        /// <summary>Whether the avatar holds a usable description of a skeleton.</summary>
        public extern bool isValid { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the avatar describes a humanoid.</summary>
        public extern bool isHuman { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The limits in degrees of a muscle (0 to 91, <see cref="HumanTrait"/>).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetMuscleMinMax(int muscleId, float min, float max);

        /// <summary>
        /// A retargeting parameter: 0 arm twist, 1 forearm twist, 2 upper-leg twist, 3 leg twist, 4 arm stretch,
        /// 5 leg stretch, 6 feet spacing.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetParameter(int parameterId, float value);

        /// <summary>The length of a human bone's axes (0 when the avatar does not map it).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetAxisLength(int humanId);

        /// <summary>The rotation before a human bone's axes (the identity when unmapped).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Quaternion GetPreRotation(int humanId);

        /// <summary>The rotation after a human bone's axes (the identity when unmapped).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Quaternion GetPostRotation(int humanId);

        /// <summary>A rotation below its parent's with its roll about the bone's axis removed.</summary>
        public Quaternion GetZYPostQ(int humanId, Quaternion parentQ, Quaternion q)
        {
            return INTERNAL_CALL_GetZYPostQ(this, humanId, ref parentQ, ref q);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_GetZYPostQ(Avatar self, int humanId, ref Quaternion parentQ,
                                                          ref Quaternion q);

        /// <summary>The rotation of muscle values (x roll, y and z swing) about a human bone's axes.</summary>
        public Quaternion GetZYRoll(int humanId, Vector3 uvw)
        {
            return INTERNAL_CALL_GetZYRoll(this, humanId, ref uvw);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_GetZYRoll(Avatar self, int humanId, ref Vector3 uvw);

        /// <summary>The sign of each of a human bone's axes ((1, 1, 1) when unmapped).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector3 GetLimitSign(int humanId);
    }
}
