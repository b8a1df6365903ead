using System;

namespace KavriEngine
{
    // Implemented by a script or a serializable class that prepares its serialized fields
    // before they are written and rebuilds its own state after they are read.
    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }

    // Serializes every non-public field of the class that carries it.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SerializePrivateVariables : Attribute
    {
    }
}
