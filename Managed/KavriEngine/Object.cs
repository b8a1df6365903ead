using System;

namespace KavriEngine
{
    // The managed side of an engine object. The engine reads and writes the first two instance
    // fields directly: the native instance ID, then the native object's address.
    public class Object
    {
#pragma warning disable 649 // written by the engine
        private int m_InstanceID;
        private IntPtr m_CachedPtr;
#pragma warning restore 649

        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        internal IntPtr GetCachedPtr()
        {
            return m_CachedPtr;
        }

        public override int GetHashCode()
        {
            return m_InstanceID;
        }

        public override bool Equals(object other)
        {
            Object otherObject = other as Object;
            return otherObject != null && otherObject.m_InstanceID == m_InstanceID;
        }
    }
}
