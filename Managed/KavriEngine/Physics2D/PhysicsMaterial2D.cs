using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The friction and bounciness of 2D colliders' surfaces; a collider takes them when it
    /// builds its shapes.</summary>
    public sealed class PhysicsMaterial2D : Object
    {
        /// <summary>A new material with friction 0.4 and bounciness 0.</summary>
        public PhysicsMaterial2D()
        {
            Internal_Create(this, null);
        }

        /// <summary>A new material of the name with friction 0.4 and bounciness 0.</summary>
        public PhysicsMaterial2D(string name)
        {
            Internal_Create(this, name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(PhysicsMaterial2D self, string name);

        /// <summary>How much of the closing speed a contact gives back, kept within 0 and 100000.</summary>
        public extern float bounciness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The friction of the surface, kept within 0 and 100000.</summary>
        public extern float friction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
