using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Pushes the Rigidbody2D of its game object with a constant force and torque every physics
    /// step.</summary>
    public sealed class ConstantForce2D : PhysicsUpdateBehaviour2D
    {
        /// <summary>The force added in world space at the centre of mass every physics step.</summary>
        public Vector2 force
        {
            get
            {
                Vector2 value;
                INTERNAL_get_force(out value);
                return value;
            }
            set { INTERNAL_set_force(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_force(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_force(ref Vector2 value);

        /// <summary>The force added in the body's own space every physics step.</summary>
        public Vector2 relativeForce
        {
            get
            {
                Vector2 value;
                INTERNAL_get_relativeForce(out value);
                return value;
            }
            set { INTERNAL_set_relativeForce(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_relativeForce(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_relativeForce(ref Vector2 value);

        /// <summary>The torque added every physics step, in degree-based units.</summary>
        public extern float torque
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
