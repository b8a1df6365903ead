// KavriEngine.MovieTexture: play, stop and pause through the video texture's virtual operations
// (the same ones the web camera's calls use), the movie's sound clip, its loop flag, whether it
// plays or can play, and its stored length (-1 when the movie gives none).
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/movie/MovieTexture.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"

namespace
{
MovieTexture& MovieTextureSelf(MonoObject* self) { return ScriptingSelf<MovieTexture>(self); }

void MovieTexture_CUSTOM_INTERNAL_CALL_Play(MonoObject* self) { MovieTextureSelf(self).Play(); }
void MovieTexture_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self) { MovieTextureSelf(self).Stop(); }
void MovieTexture_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self) { MovieTextureSelf(self).Pause(); }

MonoObject* MovieTexture_Get_Custom_PropAudioClip(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(MovieTextureSelf(self).GetAudioClip());
}

bool MovieTexture_Get_Custom_PropLoop(MonoObject* self) { return MovieTextureSelf(self).GetLoop(); }
void MovieTexture_Set_Custom_PropLoop(MonoObject* self, bool loop) { MovieTextureSelf(self).SetLoop(loop); }
bool MovieTexture_Get_Custom_PropIsPlaying(MonoObject* self) { return MovieTextureSelf(self).IsPlaying(); }
bool MovieTexture_Get_Custom_PropIsReadyToPlay(MonoObject* self) { return MovieTextureSelf(self).IsReadyToPlay(); }
float MovieTexture_Get_Custom_PropDuration(MonoObject* self) { return MovieTextureSelf(self).GetDuration(); }
} // namespace
