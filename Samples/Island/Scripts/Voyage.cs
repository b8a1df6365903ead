namespace Island
{
    // What the player carries between the island and the tide pool (a level load keeps static
    // fields): the shells found, the pebbles caught, and health.
    public static class Voyage
    {
        public const int FullHealth = 3;

        public static int shells;
        public static int pebbles;
        public static int health = FullHealth;
        public static bool visitedTidepool;

        // A new voyage: nothing found, nothing caught, full health, every shell back on the beach.
        public static void Reset()
        {
            shells = 0;
            pebbles = 0;
            health = FullHealth;
            visitedTidepool = false;
            Shell.PutAllBack();
        }
    }
}
