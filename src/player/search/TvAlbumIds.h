#pragma once
// The album ids of the song list's join, each to the first of the album rows
// that carry it: ids compare without regard to ASCII case, as the database
// compares them. A flat table probed slot after slot, its keys side by side,
// so that the look of 200,000 songs' albums touches little memory.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace player {

class TvAlbumIds {
 public:
  static constexpr int kNone = -1;

  // Room for that many ids before the table grows.
  void Reserve(std::size_t ids);
  // Gives `album` to `id` when the id is new and returns kNone; otherwise
  // returns the album the id already has, which it keeps.
  int Add(std::string_view id, int album);
  // The album of the id, or kNone.
  int Find(std::string_view id) const;
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::int32_t album = kNone;  // kNone: a free slot
    std::uint32_t keyAt = 0, keySize = 0;
  };
  static std::uint32_t Hash(std::string_view id);
  bool Same(const Slot& slot, std::string_view id) const;
  // The slot holding the id, or the free slot where it would go.
  std::size_t SlotOf(std::string_view id, std::uint32_t hash) const;
  void Grow(std::size_t slots);

  std::vector<Slot> slots_;
  std::string keys_;  // every id lower-cased, back to back
  std::size_t count_ = 0;
};

}  // namespace player
