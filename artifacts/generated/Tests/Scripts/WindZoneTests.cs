using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Wind zones as scripts set them: the defaults, values stored as given, a destroyed zone.
    public static class WindZoneTests
    {
        static string Values(WindZone zone)
        {
            return zone.mode + " " + zone.radius + " " + zone.windMain + " " + zone.windTurbulence + " " +
                   zone.windPulseMagnitude + " " + zone.windPulseFrequency;
        }

        public static string Settings()
        {
            WindZone zone = Scene.CreateGameObject("Wind").AddComponent<WindZone>();
            string seen = Values(zone);
            zone.mode = WindZoneMode.Spherical;
            zone.radius = -3;
            zone.windMain = 2.5f;
            zone.windTurbulence = 0;
            zone.windPulseMagnitude = 4;
            zone.windPulseFrequency = 0.25f;
            seen += " | " + Values(zone);
            Object.DestroyImmediate(zone.gameObject);
            try
            {
                zone.windMain = 1;
                seen += " | no exception";
            }
            catch (Exception e)
            {
                seen += " | " + e.GetType().FullName;
            }
            return seen;
        }
    }
}
