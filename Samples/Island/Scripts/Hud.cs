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
            ShadowedLabel(new Rect(10, 8, 300, 24), "Shells: " + Voyage.shells + " of " + shellsOnIsland);
            ShadowedLabel(new Rect(10, 30, 300, 24), "Health: " + new string('*', Voyage.health));
            if (Voyage.visitedTidepool)
                ShadowedLabel(new Rect(10, 52, 300, 24), "Pebbles: " + Voyage.pebbles);
            if (!help)
                return;
            // The box takes the size its text needs, in the bottom right corner.
            Vector2 size = GUI.skin.box.CalcSize(new GUIContent(HelpText));
            GUI.Box(new Rect(Screen.width - size.x - 10, Screen.height - size.y - 10, size.x, size.y), HelpText);
        }

        // White text over a dark copy one pixel down and right: readable on the bright sky too.
        private static void ShadowedLabel(Rect rect, string text)
        {
            Color saved = GUI.contentColor;
            GUI.contentColor = new Color(0, 0, 0, 0.85f);
            GUI.Label(new Rect(rect.x + 1, rect.y + 1, rect.width, rect.height), text);
            GUI.contentColor = saved;
            GUI.Label(rect, text);
        }
    }
}
