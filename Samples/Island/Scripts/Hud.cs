using KavriEngine;

namespace Island
{
    // The island's heads-up display, drawn with the immediate-mode GUI: shells found, health,
    // pebbles from the tide pool, and a help box that H shows and hides.
    public class Hud : MonoBehaviour
    {
        public int shellsOnIsland = 5;

        private const string HelpText = "Arrows/WASD walk, Space jumps\nFind the shells; mind the crab\n" +
                                        "The hut's door and the rock pool\nlead to the tide pool\n" +
                                        "H: help  M: menu  P: photo  Esc: quit";

        private bool help = true;

        void Update()
        {
            if (Input.GetKeyDown("h"))
                help = !help;
        }

        void OnGUI()
        {
            GUI.Label(new Rect(10, 8, 300, 24), "Shells: " + Voyage.shells + " of " + shellsOnIsland);
            GUI.Label(new Rect(10, 30, 300, 24), "Health: " + new string('*', Voyage.health));
            if (Voyage.visitedTidepool)
                GUI.Label(new Rect(10, 52, 300, 24), "Pebbles: " + Voyage.pebbles);
            if (!help)
                return;
            GUI.Box(new Rect(Screen.width - 280, Screen.height - 116, 270, 106), HelpText);
        }
    }
}
