using System;

namespace KavriEngine
{
    // Serializes a private field of a script.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class SerializeField : Attribute
    {
    }

    // Keeps a serialized field out of the inspector; it is still serialized.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class HideInInspector : Attribute
    {
    }
}

namespace KavriEngine.Serialization
{
    // Reads the field's data stored under an earlier name.
    [AttributeUsage(AttributeTargets.Field, AllowMultiple = true)]
    public sealed class FormerlySerializedAsAttribute : Attribute
    {
        private readonly string m_OldName;

        public FormerlySerializedAsAttribute(string oldName)
        {
            m_OldName = oldName;
        }

        public string oldName
        {
            get { return m_OldName; }
        }
    }
}
