using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The friction and bounciness of colliders' surfaces.</summary>
    public class PhysicMaterial : Object
    {
        /// <summary>A new material with the default values.</summary>
        public PhysicMaterial()
        {
            Internal_CreateDynamicsMaterial(this, null);
        }

        /// <summary>A new material of the name with the default values.</summary>
        public PhysicMaterial(string name)
        {
            Internal_CreateDynamicsMaterial(this, name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateDynamicsMaterial(PhysicMaterial self, string name);

        /// <summary>The friction while the surfaces slide (0 or more).</summary>
        public extern float dynamicFriction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The friction while the surfaces stick (0 or more).</summary>
        public extern float staticFriction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How much of the closing speed a contact gives back (0 to 1).</summary>
        public extern float bounciness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The direction of the second frictions (stored only).</summary>
        public Vector3 frictionDirection2
        {
            get
            {
                Vector3 value;
                INTERNAL_get_frictionDirection2(out value);
                return value;
            }
            set { INTERNAL_set_frictionDirection2(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_frictionDirection2(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_frictionDirection2(ref Vector3 value);

        /// <summary>The dynamic friction along the second direction (stored only).</summary>
        public extern float dynamicFriction2
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The static friction along the second direction (stored only).</summary>
        public extern float staticFriction2
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How the frictions of two touching colliders combine.</summary>
        public extern PhysicMaterialCombine frictionCombine
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How the bouncinesses of two touching colliders combine.</summary>
        public extern PhysicMaterialCombine bounceCombine
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
