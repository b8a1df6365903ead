using System;
using KavriEngine;

namespace KavriFuzz
{
    // The particle system's API: the component, its renderer and its particle records.
    public static class ParticleSystemBindingDriver
    {
        static readonly Type[] Types = { typeof(ParticleSystem), typeof(ParticleSystemRenderer) };

        public static string Run() { return BindingDriver.Run(Types); }
    }

    // The legacy particles' API: the emitters (through their base class too), the animator, the
    // renderer and the world collider.
    public static class LegacyParticleBindingDriver
    {
        static readonly Type[] Types =
        {
            typeof(ParticleEmitter), typeof(EllipsoidParticleEmitter), typeof(MeshParticleEmitter),
            typeof(ParticleAnimator), typeof(ParticleRenderer), typeof(WorldParticleCollider)
        };

        public static string Run() { return BindingDriver.Run(Types); }
    }

    // The canvas API: the canvas, its groups and renderers, and the rectangle utilities.
    public static class CanvasBindingDriver
    {
        static readonly Type[] Types =
        {
            typeof(Canvas), typeof(CanvasGroup), typeof(CanvasRenderer), typeof(RectTransformUtility)
        };

        public static string Run() { return BindingDriver.Run(Types); }
    }

    // The 2D edge collider's API, with the members of its base class.
    public static class EdgeColliderBindingDriver
    {
        static readonly Type[] Types = { typeof(EdgeCollider2D), typeof(Collider2D) };

        public static string Run() { return BindingDriver.Run(Types); }
    }
}
