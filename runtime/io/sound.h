// Sound: wave files from the working directory and the alarm tone.
//
// Everything plays through Qt Multimedia on the interface thread; the calls
// may come from any thread and never block on the audio system. A machine
// without an audio output plays nothing and reports nothing: the calls
// still succeed (or return 0 for a missing file) and are recorded.
#pragma once

#include <string>
#include <vector>

// Plays a .wav file, looked up relative to the working directory. async 0
// returns when the sound has ended (an upper bound of its length; on the
// interface thread, timers and posted calls go on meanwhile); loop
// repeats it until another sound or a stop (and is always asynchronous);
// interrupt stops a sound that is playing, while interrupt 0 leaves it
// playing and plays nothing. A null or empty name stops what is playing.
// Returns 1 when the sound was started, 0 when the file is missing or
// unreadable (no default sound is played) or when interrupt 0 found a
// sound playing.
int PlayWaveFile(const char *file, int async, int loop, int interrupt);

// A continuous square-wave tone until StopPCSound. Starting the tone that
// is already on, or stopping with nothing on, costs next to nothing. A
// frequency of 0 stops the tone. Both return 0.
int StartPCSound(unsigned int frequency);
int StopPCSound(void);

// True between StartPCSound and StopPCSound, whether or not there is an
// audio output to hear it on.
bool PCSoundPlaying(void);

// The record of sound calls, oldest first (the last 1000 are kept):
// "wave:<file name as given>", "wave:stop", "tone:<frequency>", "tone:stop".
// Every call is recorded, repeated ones included.
std::vector<std::string> SoundCallLog(void);
void ClearSoundCallLog(void);
