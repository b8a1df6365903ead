using System;

namespace KavriEngine
{
    /// <summary>
    /// On an <c>OnRenderImage</c> method: the filter turns an HDR image into an LDR one, so the
    /// filters after it work on default-format textures.
    /// </summary>
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute
    {
    }
}
