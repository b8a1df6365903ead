namespace KavriEngine
{
    /// <summary>The collision events of particle systems.</summary>
    public static class ParticlePhysicsExtensions
    {
        /// <summary>The number of collision events of the last update.</summary>
        public static int GetSafeCollisionEventSize(this ParticleSystem ps)
        {
            return ParticleSystemExtensionsImpl.GetSafeCollisionEventSize(ps);
        }

        /// <summary>Copies the last update's collision events with the game object's colliders; returns
        /// how many.</summary>
        public static int GetCollisionEvents(this ParticleSystem ps, GameObject go,
                                             ParticleCollisionEvent[] collisionEvents)
        {
            return ParticleSystemExtensionsImpl.GetCollisionEvents(ps, go, collisionEvents);
        }
    }
}
