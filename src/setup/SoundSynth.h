#pragma once
// Small sound generator for the sounds the program folder ships with: the
// score fanfare Happy.WAV and the cheer effects of soundFX/. Writes 16-bit
// stereo PCM WAV files at 44.1 kHz.
#include <QByteArray>
#include <QString>

namespace setup {

enum class Cheer { Applause, Fanfare, Drumroll, Chime, Whistle, Laugh, Horn, Bells };

// The sound as a complete WAV file.
QByteArray MakeHappyWav();
QByteArray MakeCheerWav(Cheer cheer);
// Wraps interleaved 16-bit stereo samples into a WAV file.
QByteArray WavFromSamples(const QVector<qint16>& interleaved, int sampleRate = 44100);

}  // namespace setup
