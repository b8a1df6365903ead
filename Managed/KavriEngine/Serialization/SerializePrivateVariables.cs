using System;

namespace KavriEngine
{
    /// <summary>Makes the engine save and load every non-public field of the class that carries it.</summary>
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SerializePrivateVariables : Attribute
    {
    }
}
