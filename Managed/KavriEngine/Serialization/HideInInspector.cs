using System;

namespace KavriEngine
{
    /// <summary>Keeps a serialized field out of the authoring tool's inspector; it is still saved and loaded.</summary>
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class HideInInspector : Attribute
    {
    }
}
