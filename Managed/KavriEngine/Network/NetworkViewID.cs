using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// The ID every peer agrees on for one network view: a scene ID (with the level prefix of its
    /// load) or an allocated ID. All zeros is unassigned.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkViewID
    {
        int a; // level prefix
        int b; // number
        int c; // 1 scene, 0 allocated

        /// <summary>The unassigned view ID.</summary>
        public static extern NetworkViewID unassigned { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_IsMine(ref NetworkViewID value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_GetOwner(ref NetworkViewID value, out NetworkPlayer player);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string INTERNAL_CALL_Internal_GetString(ref NetworkViewID value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Compare(ref NetworkViewID lhs, ref NetworkViewID rhs);

        /// <summary>Whether this peer owns the view ID.</summary>
        public bool isMine { get { return INTERNAL_CALL_Internal_IsMine(ref this); } }

        /// <summary>The player owning the view ID.</summary>
        public NetworkPlayer owner
        {
            get
            {
                NetworkPlayer player;
                INTERNAL_CALL_Internal_GetOwner(ref this, out player);
                return player;
            }
        }

        /// <summary>"SceneID: n Level Prefix: p" or "AllocatedID: n".</summary>
        public override string ToString()
        {
            return INTERNAL_CALL_Internal_GetString(ref this);
        }

        /// <summary>Whether the other object is an equal view ID.</summary>
        public override bool Equals(object other)
        {
            if (!(other is NetworkViewID))
                return false;
            NetworkViewID rhs = (NetworkViewID)other;
            return INTERNAL_CALL_Internal_Compare(ref this, ref rhs);
        }

        /// <summary>A hash of the three fields.</summary>
        public override int GetHashCode()
        {
            return a ^ b ^ c;
        }

        /// <summary>Whether all three fields are equal.</summary>
        public static bool operator ==(NetworkViewID lhs, NetworkViewID rhs)
        {
            return INTERNAL_CALL_Internal_Compare(ref lhs, ref rhs);
        }

        /// <summary>Whether any field differs.</summary>
        public static bool operator !=(NetworkViewID lhs, NetworkViewID rhs)
        {
            return !INTERNAL_CALL_Internal_Compare(ref lhs, ref rhs);
        }
    }
}
