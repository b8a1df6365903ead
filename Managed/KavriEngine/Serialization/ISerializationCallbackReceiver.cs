namespace KavriEngine
{
    /// <summary>
    /// Implemented by a script or a serializable class that prepares its serialized fields
    /// before they are written and rebuilds its own state after they are read (for data the
    /// engine cannot store as it is, such as a dictionary kept as two lists).
    /// </summary>
    public interface ISerializationCallbackReceiver
    {
        /// <summary>Called before the engine writes the object's serialized fields.</summary>
        void OnBeforeSerialize();

        /// <summary>Called after the engine has read the object's serialized fields.</summary>
        void OnAfterDeserialize();
    }
}
