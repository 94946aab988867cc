#pragma once
// Reading what a screen grab shows: how much of an area is coloured (video
// rather than black or grey) and how many dark (text) pixels a picture holds.
#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>

namespace tunora::test {

// Share of sampled pixels that are neither black nor grey.
inline double Colourful(const QImage& shot, const QRect& area) {
  int hits = 0, total = 0;
  for (int y = area.top(); y <= area.bottom(); y += 4)
    for (int x = area.left(); x <= area.right(); x += 4) {
      const QColor c = shot.pixelColor(x, y);
      ++total;
      hits += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
    }
  return total ? double(hits) / total : 0.0;
}

inline int DarkPixels(const QImage& picture) {
  int dark = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 100;
  return dark;
}

}  // namespace tunora::test
