using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Ties the Rigidbody of its game object to a connected Rigidbody or, without one, to a point in the
    /// world.</summary>
    public class Joint : Component
    {
        /// <summary>The body the joint ties to; null ties it to the world.</summary>
        public extern Rigidbody connectedBody
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The joint's main axis in the object's local space.</summary>
        public Vector3 axis
        {
            get
            {
                Vector3 value;
                INTERNAL_get_axis(out value);
                return value;
            }
            set { INTERNAL_set_axis(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_axis(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_axis(ref Vector3 value);

        /// <summary>The point the joint turns about, in the object's local space.</summary>
        public Vector3 anchor
        {
            get
            {
                Vector3 value;
                INTERNAL_get_anchor(out value);
                return value;
            }
            set { INTERNAL_set_anchor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_anchor(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_anchor(ref Vector3 value);

        /// <summary>The anchor on the connected body, in its local space (in world space without one).</summary>
        public Vector3 connectedAnchor
        {
            get
            {
                Vector3 value;
                INTERNAL_get_connectedAnchor(out value);
                return value;
            }
            set { INTERNAL_set_connectedAnchor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_connectedAnchor(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_connectedAnchor(ref Vector3 value);

        /// <summary>Whether the connected anchor follows the anchor.</summary>
        public extern bool autoConfigureConnectedAnchor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The force that breaks the joint (infinity: never).</summary>
        public extern float breakForce
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The torque that breaks the joint (infinity: never).</summary>
        public extern float breakTorque
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the two bodies collide with each other.</summary>
        public extern bool enableCollision
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the solver preprocesses the joint (off helps joints that cannot all be met).</summary>
        public extern bool enablePreprocessing
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
