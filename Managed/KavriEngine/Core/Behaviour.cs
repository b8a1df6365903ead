using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A component that can be switched on and off; a disabled script gets no Update calls.</summary>
    public class Behaviour : Component
    {
        /// <summary>
        /// Whether the behaviour is switched on. Switching a script on or off, while its game
        /// object is active, calls its OnEnable or OnDisable.
        /// </summary>
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Whether the behaviour is enabled and its game object active in the scene, so that it
        /// runs.
        /// </summary>
        public extern bool isActiveAndEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
