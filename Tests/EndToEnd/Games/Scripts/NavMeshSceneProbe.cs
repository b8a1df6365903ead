using KavriEngine;

namespace NavigationGames
{
    // Survives every load and asks, a few frames after each, which scenes' floors the navigation
    // mesh holds: the first scene's alone, then with a second scene loaded additively, then a
    // third scene loaded in place of both.
    public class SceneProbe : MonoBehaviour
    {
        int frames;

        void Awake()
        {
            DontDestroyOnLoad(gameObject);
        }

        static bool Holds(float x, float z)
        {
            NavMeshHit hit;
            return NavMesh.SamplePosition(new Vector3(x, 0, z), out hit, 1, NavMesh.AllAreas);
        }

        static void Report(string when)
        {
            Debug.Log("[Scenes] " + when + ": hub " + Holds(5, 5) + " wing " + Holds(25, 5) + " far " + Holds(5, 45));
        }

        void Update()
        {
            ++frames;
            if (frames == 2)
            {
                Report("first");
                Application.LoadLevelAdditive("Wing");
            }
            else if (frames == 6)
            {
                Report("added");
                Application.LoadLevel("Far");
            }
            else if (frames == 10)
            {
                Report("replaced");
                Application.Quit();
            }
        }
    }
}
