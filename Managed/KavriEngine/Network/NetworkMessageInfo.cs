using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>What a remote procedure or a state callback learns about its message.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkMessageInfo
    {
        double m_TimeStamp;
        NetworkPlayer m_Sender;
        NetworkViewID m_ViewID;

        /// <summary>When the message was sent, in seconds of the network clock.</summary>
        public double timestamp { get { return m_TimeStamp; } }

        /// <summary>The player who sent it.</summary>
        public NetworkPlayer sender { get { return m_Sender; } }

        /// <summary>The network view the message was sent through (null for instantiation).</summary>
        public NetworkView networkView
        {
            get
            {
                if (m_ViewID == NetworkViewID.unassigned)
                    return NullNetworkView();
                return NetworkView.Find(m_ViewID);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern NetworkView NullNetworkView();
    }
}
