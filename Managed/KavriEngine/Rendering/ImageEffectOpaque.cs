using System;

namespace KavriEngine
{
    /// <summary>
    /// On an <c>OnRenderImage</c> method: the filter runs right after the opaque objects, before
    /// the transparent ones are drawn.
    /// </summary>
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectOpaque : Attribute
    {
    }
}
