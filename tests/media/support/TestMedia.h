#pragma once
// Test media made with ffmpeg the first time a test asks for them, kept for
// the rest of the process: music (a 440 Hz tone) on the left channel and a
// "voice" (a 1000 Hz tone) on the right, in the formats the player opens.
// Plus a reader for the WAV files mpv's pcm output writes.
#include <QString>
#include <vector>

namespace tunora::test {

inline constexpr double kMusicHz = 440.0;
inline constexpr double kVoiceHz = 1000.0;

enum class Media {
  VcdDat,     // MPEG-PS (MPEG-1 video, MP2 sound) as on a video CD, 352x288, 4 s
  Mp3,        // 3 s stereo MP3
  Wav,        // 3 s stereo WAV
  MonoWav,    // 3 s mono WAV (440 Hz)
  LongMp3,    // 12 s stereo MP3
  LongWav,    // 20 s stereo WAV (3.5 MB)
};

// Absolute path of the file; made on first use. Fails the test on error.
QString MediaFile(Media media);
// A scratch folder for the process (removed at exit).
QString ScratchDir();

struct Pcm {
  int rate = 0;
  int channels = 0;
  std::vector<std::vector<double>> samples;  // per channel, -1..1
  bool valid() const { return rate > 0 && channels > 0; }
};
Pcm ReadWav(const QString& path);
// Amplitude of one frequency in a channel (Goertzel over the whole channel,
// 0..1 for a full-scale sine).
double ToneLevel(const Pcm& pcm, int channel, double hz);
double Rms(const Pcm& pcm, int channel);

}  // namespace tunora::test
