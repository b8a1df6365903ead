using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Builds avatars from a game object's hierarchy at run time.</summary>
    public class AvatarBuilder
    {
        /// <summary>
        /// A humanoid avatar of the hierarchy below the game object, from the description. A description the
        /// hierarchy does not fit logs why and gives an avatar whose <see cref="Avatar.isValid"/> is false.
        /// </summary>
        public static Avatar BuildHumanAvatar(GameObject go, HumanDescription humanDescription)
        {
            return INTERNAL_CALL_BuildHumanAvatar(go, ref humanDescription);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Avatar INTERNAL_CALL_BuildHumanAvatar(GameObject go, ref HumanDescription humanDescription);

        /// <summary>
        /// A generic avatar of the hierarchy below the game object, whose root motion comes from the named
        /// transform (none when empty).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Avatar BuildGenericAvatar(GameObject go, string rootMotionTransformName);
    }
}
