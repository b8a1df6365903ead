using System;

namespace KavriEngine
{
    /// <summary>Marks an assembly as authoring-tool code, which a built game does not run.</summary>
    [AttributeUsage(AttributeTargets.Assembly)]
    public sealed class AssemblyIsEditorAssembly : Attribute
    {
    }
}
