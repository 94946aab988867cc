/*
 * Synthesizes the shipped sounds into stereo sample buffers and wraps them as 16-bit WAV data.
 * Buffer keeps one double per sample and channel at 44100 Hz. Tone and Noise add into it, so
 * overlapping calls mix by summing. Wav clamps, scales and interleaves the result for
 * WavFromSamples. Each Make function uses a fixed length and a fixed list of calls with fixed
 * noise seeds, so the same bytes come back every time.
 */
#include "setup/SoundSynth.h"

#include <QVector>
#include <QtEndian>
#include <cmath>
#include <random>

namespace setup {
namespace {
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

void AppendLe32(QByteArray& out, quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  out.append(b, 4);
}
void AppendLe16(QByteArray& out, quint16 v) {
  char b[2];
  qToLittleEndian(v, b);
  out.append(b, 2);
}

// Mixes a sample into a float buffer of one channel pair.
struct Buffer {
  // The length truncates: 2.4 s gives 105840 samples per channel, all starting at silence.
  explicit Buffer(double seconds) : left(int(seconds * kRate), 0.0), right(int(seconds * kRate), 0.0) {}
  QVector<double> left, right;
  int size() const { return left.size(); }
  void Tone(double start, double length, double freq, double gain, double pan = 0.0) {
    const int from = int(start * kRate), count = int(length * kRate);
    // Samples that would fall past the buffer's end are dropped, which cuts the sound short.
    for (int i = 0; i < count && from + i < size(); ++i) {
      const double t = double(i) / kRate;
      // The envelope rises linearly over 1/60 s (735 samples), then decays as exp(-3t/length),
      // ending near 5% of its peak. The second sine adds double the frequency at 0.3 strength.
      const double env = std::min(1.0, t * 60.0) * std::exp(-3.0 * t / length);
      const double s = gain * env * (std::sin(2 * kPi * freq * t) + 0.3 * std::sin(4 * kPi * freq * t));
      // pan runs from -1 to 1: at 0.4 the left channel gets 0.6 of s and the right gets 1.4.
      left[from + i] += s * (1.0 - pan);
      right[from + i] += s * (1.0 + pan);
    }
  }
  void Noise(double start, double length, double gain, unsigned seed, double burstRate) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int from = int(start * kRate), count = int(length * kRate);
    for (int i = 0; i < count && from + i < size(); ++i) {
      const double t = double(i) / kRate;
      // |sin(pi*burstRate*t)| peaks burstRate times a second, and the 8th power narrows those
      // peaks into claps whose phase jitters by up to 0.2. A burstRate of 0 gives steady noise.
      const double claps = burstRate > 0 ? std::pow(std::fabs(std::sin(kPi * burstRate * t + u(rng) * 0.2)), 8) : 1.0;
      // Fades in over the first 1/8 s and out over the last 1/4 s.
      const double env = std::min(1.0, t * 8.0) * std::min(1.0, (length - t) * 4.0);
      left[from + i] += gain * env * claps * u(rng);
      right[from + i] += gain * env * claps * u(rng);
    }
  }
  QByteArray Wav() const {
    QVector<qint16> pcm;
    pcm.reserve(size() * 2);
    for (int i = 0; i < size(); ++i) {
      // Sums beyond +-1 are clipped. Scaling by 30000 rather than 32767 leaves some headroom.
      pcm.push_back(qint16(std::clamp(left[i], -1.0, 1.0) * 30000));
      pcm.push_back(qint16(std::clamp(right[i], -1.0, 1.0) * 30000));
    }
    return WavFromSamples(pcm);
  }
};
}  // namespace

QByteArray WavFromSamples(const QVector<qint16>& interleaved, int sampleRate) {
  // The header takes 44 bytes and each interleaved sample takes 2. For example, 2.4 s is 211680
  // samples, giving 423360 data bytes and a RIFF size of 36 plus that.
  const quint32 dataBytes = quint32(interleaved.size() * 2);
  QByteArray out;
  out.reserve(int(44 + dataBytes));
  out.append("RIFF", 4);
  AppendLe32(out, 36 + dataBytes);
  out.append("WAVEfmt ", 8);
  AppendLe32(out, 16);
  AppendLe16(out, 1);  // PCM
  AppendLe16(out, 2);  // stereo
  AppendLe32(out, quint32(sampleRate));
  // The byte rate and block align assume two channels of two bytes each.
  AppendLe32(out, quint32(sampleRate * 4));
  AppendLe16(out, 4);
  AppendLe16(out, 16);
  out.append("data", 4);
  AppendLe32(out, dataBytes);
  for (qint16 s : interleaved) AppendLe16(out, quint16(s));
  return out;
}

QByteArray MakeHappyWav() {
  Buffer b(2.4);
  const double notes[] = {523.25, 659.25, 783.99, 1046.5};
  for (int i = 0; i < 4; ++i) b.Tone(0.15 * i, 0.5, notes[i], 0.22);
  b.Tone(0.7, 1.6, 523.25, 0.15);
  b.Tone(0.7, 1.6, 659.25, 0.15);
  b.Tone(0.7, 1.6, 783.99, 0.15);
  b.Tone(0.7, 1.6, 1046.5, 0.12);
  b.Noise(0.6, 1.7, 0.12, 7, 9.0);
  return b.Wav();
}

QByteArray MakeCheerWav(Cheer cheer) {
  switch (cheer) {
    case Cheer::Applause: {
      Buffer b(2.5);
      b.Noise(0.0, 2.5, 0.35, 1, 11.0);
      b.Noise(0.1, 2.3, 0.25, 2, 7.0);
      return b.Wav();
    }
    case Cheer::Fanfare: {
      Buffer b(1.8);
      const double n[] = {392.0, 523.25, 659.25, 783.99, 659.25, 783.99};
      for (int i = 0; i < 6; ++i) b.Tone(0.12 * i, i == 5 ? 1.0 : 0.3, n[i], 0.3);
      return b.Wav();
    }
    case Cheer::Drumroll: {
      Buffer b(1.6);
      // A roll of 24 bursts a second runs for 1.3 s, then a steady burst and a 110 Hz tone play
      // together for the last 0.3 s.
      b.Noise(0.0, 1.3, 0.3, 3, 24.0);
      b.Noise(1.3, 0.3, 0.6, 4, 0.0);
      b.Tone(1.3, 0.3, 110.0, 0.4);
      return b.Wav();
    }
    case Cheer::Chime: {
      Buffer b(1.5);
      b.Tone(0.0, 1.4, 1318.5, 0.25, -0.4);
      b.Tone(0.2, 1.2, 1567.98, 0.25, 0.4);
      return b.Wav();
    }
    case Cheer::Whistle: {
      Buffer b(1.0);
      // Forty 0.05 s tones, 0.02 s apart, each 40 Hz higher than the last, from 1200 to 2760 Hz.
      for (int i = 0; i < 40; ++i) b.Tone(0.02 * i, 0.05, 1200.0 + 40.0 * i, 0.15);
      b.Tone(0.8, 0.2, 2800.0, 0.2);
      return b.Wav();
    }
    case Cheer::Laugh: {
      Buffer b(1.4);
      for (int i = 0; i < 6; ++i) b.Tone(0.2 * i, 0.15, 330.0 - 15.0 * i, 0.3);
      return b.Wav();
    }
    case Cheer::Horn: {
      Buffer b(1.2);
      b.Tone(0.0, 0.35, 233.08, 0.35);
      b.Tone(0.4, 0.8, 233.08, 0.35);
      b.Tone(0.4, 0.8, 349.23, 0.25);
      return b.Wav();
    }
    case Cheer::Bells: {
      Buffer b(2.0);
      const double n[] = {1046.5, 987.77, 880.0, 783.99};
      for (int i = 0; i < 4; ++i) b.Tone(0.25 * i, 1.0, n[i], 0.25, i % 2 ? 0.3 : -0.3);
      return b.Wav();
    }
  }
  // Reached only for a value outside the listed cheers, and the result is then empty rather than a
  // WAV file.
  return {};
}

}  // namespace setup
