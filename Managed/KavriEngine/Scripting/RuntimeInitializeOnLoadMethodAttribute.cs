using System;

namespace KavriEngine
{
    /// <summary>
    /// Marks a static method without parameters to be run once when the game starts, after the
    /// first scene has been loaded and its objects have received Awake. The game builder lists
    /// the marked methods of the game's assemblies; they run in the order their classes and
    /// methods are declared, after the engine's own.
    /// </summary>
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
    public sealed class RuntimeInitializeOnLoadMethodAttribute : Attribute
    {
    }
}
