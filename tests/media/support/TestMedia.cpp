/*
 * Builds the audio and video files the media tests play, and reads back and measures the WAV files
 * mpv writes. MediaFile asks make for a file once per Media value and keeps its path for the rest
 * of the process; make runs ffmpeg through run, with twoTones supplying the two sine inputs that
 * are merged so the left channel carries 440 Hz and the right 1000 Hz. All files go into one
 * temporary folder created on first use. ReadWav turns a WAV file into per-channel samples in
 * -1..1, which ToneLevel (one frequency's amplitude) and Rms then measure.
 */
#include "media/support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <stdexcept>

namespace tunora::test {

namespace {

// Made on the first call and removed when the process ends; ffmpeg fills in the XXXXXX part with a
// unique suffix.
QTemporaryDir& scratch() {
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tunora-media-XXXXXX"));
  return dir;
}

// Two lavfi sine inputs of the same length: 440 Hz first, then 1000 Hz, both at 44100 Hz.
QStringList twoTones(double seconds) {
  const QString t = QString::number(seconds);
  return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
          QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(t),
          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
          QStringLiteral("sine=frequency=1000:sample_rate=44100:duration=%1").arg(t)};
}

void run(const QStringList& args) {
  QProcess ffmpeg;
  // -nostdin keeps ffmpeg from waiting on input, -y overwrites an existing file, and error-level
  // logging leaves stderr holding only errors for the exception text.
  ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-y"),
                                                      QStringLiteral("-loglevel"), QStringLiteral("error")} + args);
  // A run longer than 60000 ms or a non-zero exit throws, and gtest reports the exception as a
  // failed test.
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
    throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAllStandardError().toStdString());
}

QString make(Media media) {
  const QString dir = scratch().path();
  // amerge joins the two mono tones into one two-channel stream, and pan puts the first on the
  // left and the second on the right.
  const QString merge = QStringLiteral("[0:a][1:a]amerge=inputs=2,pan=stereo|c0=c0|c1=c1[a]");
  switch (media) {
    case Media::VcdDat: {
      const QString out = dir + QStringLiteral("/AVSEQ01.DAT");
      QStringList args = {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc=size=352x288:rate=25:duration=4")};
      args += twoTones(4);
      // The inputs are [1:a] and [2:a] here, because input 0 is the testsrc video.
      args += {QStringLiteral("-filter_complex"), QStringLiteral("[1:a][2:a]amerge=inputs=2,pan=stereo|c0=c0|c1=c1[a]"),
               QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("[a]"),
               QStringLiteral("-c:v"), QStringLiteral("mpeg1video"), QStringLiteral("-b:v"), QStringLiteral("1150k"),
               QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-b:a"), QStringLiteral("224k"),
               QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-f"), QStringLiteral("mpeg"), out};
      run(args);
      return out;
    }
    case Media::Mp3:
    case Media::LongMp3: {
      const bool isLong = media == Media::LongMp3;
      // The long file's name has a space in it, so paths with spaces get exercised.
      const QString out = dir + (isLong ? QStringLiteral("/long song.mp3") : QStringLiteral("/song.mp3"));
      run(twoTones(isLong ? 12 : 3) + QStringList{QStringLiteral("-filter_complex"), merge, QStringLiteral("-map"),
                                                  QStringLiteral("[a]"), QStringLiteral("-c:a"),
                                                  QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                                                  QStringLiteral("128k"), out});
      return out;
    }
    case Media::Wav:
    case Media::LongWav: {
      const bool isLong = media == Media::LongWav;
      const QString out = dir + (isLong ? QStringLiteral("/long song.wav") : QStringLiteral("/song.wav"));
      run(twoTones(isLong ? 20 : 3) + QStringList{QStringLiteral("-filter_complex"), merge, QStringLiteral("-map"),
                                                  QStringLiteral("[a]"), out});
      return out;
    }
    case Media::MonoWav: {
      const QString out = dir + QStringLiteral("/mono.wav");
      run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
           QStringLiteral("sine=frequency=440:sample_rate=22050:duration=3"), out});
      return out;
    }
  }
  // Reached only by a value outside the enum.
  return {};
}

}  // namespace

QString ScratchDir() { return scratch().path(); }

QString MediaFile(Media media) {
  // Cached by enum value, so each file is made once per process and every later call returns the
  // same path.
  static QHash<int, QString> made;
  const int key = int(media);
  if (!made.contains(key)) made.insert(key, make(media));
  return made.value(key);
}

Pcm ReadWav(const QString& path) {
  Pcm pcm;
  QFile file(path);
  // On any failure the result has rate and channels 0, so valid() is false.
  if (!file.open(QIODevice::ReadOnly)) return pcm;
  const QByteArray data = file.readAll();
  if (data.size() < 12 || !data.startsWith("RIFF")) return pcm;
  // Chunks start after the 12-byte RIFF header (tag, size, "WAVE").
  qsizetype at = 12;
  int bits = 0, format = 0;
  while (at + 8 <= data.size()) {
    const QByteArray id = data.mid(at, 4);
    quint32 size = qFromLittleEndian<quint32>(data.constData() + at + 4);
    const char* body = data.constData() + at + 8;
    if (id == "fmt ") {
      // In the fmt chunk the format tag is at offset 0, channels at 2, sample rate at 4 and bits
      // per sample at 14.
      format = qFromLittleEndian<quint16>(body);
      pcm.channels = qFromLittleEndian<quint16>(body + 2);
      pcm.rate = int(qFromLittleEndian<quint32>(body + 4));
      bits = qFromLittleEndian<quint16>(body + 14);
    } else if (id == "data") {
      // mpv leaves the size open while it writes; take what is there.
      if (size == 0 || size == 0xffffffffu || quint64(at) + 8 + size > quint64(data.size())) size = quint32(data.size() - at - 8);
      const int bytes = bits / 8;
      // A data chunk seen before any fmt chunk, or one with zero bits, gives an empty result.
      if (pcm.channels <= 0 || bytes <= 0) return {};
      // Whole frames only: 956 bytes of 16-bit stereo is 956 / 4 = 239 frames, and any trailing
      // partial frame is dropped.
      const qsizetype frames = size / (bytes * pcm.channels);
      pcm.samples.assign(pcm.channels, std::vector<double>(frames));
      for (qsizetype f = 0; f < frames; ++f)
        for (int c = 0; c < pcm.channels; ++c) {
          const char* p = body + (f * pcm.channels + c) * bytes;
          double v = 0;
          // Format 3 is IEEE float, copied as it is.
          if (format == 3 && bytes == 4) {
            float x;
            memcpy(&x, p, 4);
            v = x;
          } else if (bytes == 2) {
            // 16-bit samples are signed, so dividing by 32768 gives -1 to just under 1.
            v = qFromLittleEndian<qint16>(p) / 32768.0;
          } else if (bytes == 4) {
            v = qFromLittleEndian<qint32>(p) / 2147483648.0;
          } else if (bytes == 1) {
            // 8-bit samples are unsigned, with 128 as silence.
            v = (quint8(*p) - 128) / 128.0;
          }
          pcm.samples[c][f] = v;
        }
      return pcm;
    }
    // Chunks are padded to an even length, so a 5-byte chunk moves the walk on by 8 + 5 + 1 bytes.
    at += 8 + size + (size & 1);
  }
  // A file with no data chunk gives an empty result.
  return {};
}

double ToneLevel(const Pcm& pcm, int channel, double hz) {
  if (!pcm.valid() || channel >= pcm.channels || pcm.samples[channel].empty()) return 0;
  const auto& x = pcm.samples[channel];
  // w is the tone's angle per sample: 440 Hz at 44100 Hz gives about 0.0627 radians.
  const double w = 2 * M_PI * hz / pcm.rate;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (double v : x) {
    // Goertzel recurrence: s1 and s2 hold the last two filter outputs.
    const double s0 = v + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // The squared magnitude at frequency hz after the last sample.
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  // For a full-scale sine the magnitude is about N/2, so 2·√power/N comes to about 1; the max
  // guards against rounding making power slightly negative.
  return 2 * std::sqrt(std::max(0.0, power)) / double(x.size());
}

double Rms(const Pcm& pcm, int channel) {
  if (!pcm.valid() || channel >= pcm.channels || pcm.samples[channel].empty()) return 0;
  double sum = 0;
  for (double v : pcm.samples[channel]) sum += v * v;
  // A full-scale sine gives about 0.707.
  return std::sqrt(sum / double(pcm.samples[channel].size()));
}

}  // namespace tunora::test
