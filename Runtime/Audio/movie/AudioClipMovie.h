#pragma once
// The clip side of a movie's sound: the channel a clip linked to a movie gives its audio source.
class AudioClip;
class SoundChannel;

// A channel playing the movie's queued sound; the movie is handed the channel too.
SoundChannel CreateMovieChannel(AudioClip& clip, bool paused);
