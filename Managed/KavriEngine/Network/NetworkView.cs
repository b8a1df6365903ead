using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Makes a game object addressable across the network: its view ID, the target of remote
    /// procedure calls, and the state synchronisation of one observed component.
    /// </summary>
    public sealed class NetworkView : Behaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_RPC(NetworkView view, string name, RPCMode mode, object[] args);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_RPC_Target(NetworkView view, string name, NetworkPlayer target, object[] args);

        /// <summary>Calls the method named on the scripts of this view's object on the peers the mode names.</summary>
        public void RPC(string name, RPCMode mode, params object[] args)
        {
            Internal_RPC(this, name, mode, args);
        }

        /// <summary>Calls the method named on the scripts of this view's object on one player.</summary>
        public void RPC(string name, NetworkPlayer target, params object[] args)
        {
            Internal_RPC_Target(this, name, target, args);
        }

        /// <summary>The component whose state is synchronised.</summary>
        public extern Component observed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How the observed component is kept in step.</summary>
        public extern NetworkStateSynchronization stateSynchronization
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_GetViewID(out NetworkViewID viewID);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_CALL_Internal_SetViewID(ref NetworkViewID viewID);

        /// <summary>The view's ID.</summary>
        public NetworkViewID viewID
        {
            get
            {
                NetworkViewID id;
                Internal_GetViewID(out id);
                return id;
            }
            set { INTERNAL_CALL_Internal_SetViewID(ref value); }
        }

        /// <summary>The group (0 to 31) of the view's calls and state.</summary>
        public extern int group
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the player this view's owner sends state to is in its scope.</summary>
        public bool isMine { get { return viewID.isMine; } }

        /// <summary>The player owning the view.</summary>
        public NetworkPlayer owner { get { return viewID.owner; } }

        /// <summary>Sets whether the view's state reaches the player; false for a player not connected.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool SetScope(NetworkPlayer player, bool relevancy);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern NetworkView INTERNAL_CALL_Find(ref NetworkViewID viewID);

        /// <summary>The view with the ID, or null (logged).</summary>
        public static NetworkView Find(NetworkViewID viewID)
        {
            return INTERNAL_CALL_Find(ref viewID);
        }
    }
}
