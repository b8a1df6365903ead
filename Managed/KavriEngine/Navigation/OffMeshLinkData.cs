using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>An off-mesh link an agent is on or will reach: its ends and its owner.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct OffMeshLinkData
    {
        int m_Valid;
        int m_Activated;
        int m_InstanceID;
        OffMeshLinkType m_LinkType;
        Vector3 m_StartPos;
        Vector3 m_EndPos;

        /// <summary>Whether the record describes a link.</summary>
        public bool valid { get { return m_Valid != 0; } }
        /// <summary>Whether agents may use the link.</summary>
        public bool activated { get { return m_Activated != 0; } }
        /// <summary>The kind of the link.</summary>
        public OffMeshLinkType linkType { get { return m_LinkType; } }
        /// <summary>Where the link starts.</summary>
        public Vector3 startPos { get { return m_StartPos; } }
        /// <summary>Where the link ends.</summary>
        public Vector3 endPos { get { return m_EndPos; } }
        /// <summary>The OffMeshLink component that owns the link; null for a baked link.</summary>
        public OffMeshLink offMeshLink { get { return GetOffMeshLinkInternal(m_InstanceID); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern OffMeshLink GetOffMeshLinkInternal(int instanceID);
    }
}
