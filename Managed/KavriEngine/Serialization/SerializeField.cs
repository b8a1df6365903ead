using System;

namespace KavriEngine
{
    /// <summary>
    /// Makes the engine save and load a private field of a script, as it does every public
    /// field of a type it can store.
    /// </summary>
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class SerializeField : Attribute
    {
    }
}
