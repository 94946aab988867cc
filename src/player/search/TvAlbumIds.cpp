/*
 * Maps album-id strings to album numbers, comparing ids without regard to ASCII case, in one
 * open-addressed table. Add lowers the id, hashes it, probes linearly through a power-of-two slot
 * array and appends the key's bytes to keys_. Find repeats the probe. Grow moves the used slots to
 * a larger array using their stored hashes, and Add calls it before the table would pass half
 * full, so a probe always reaches a free slot.
 */
#include "player/search/TvAlbumIds.h"

#include <algorithm>
#include <bit>

#include "platform/basic/AsciiCase.h"

namespace player {

std::uint32_t TvAlbumIds::Hash(std::string_view id) {
  // FNV-1a over the lower-cased bytes: ids are short.
  std::uint32_t hash = 2166136261u;
  for (const char c : id) hash = (hash ^ static_cast<unsigned char>(platform::AsciiLower(c))) * 16777619u;
  // Mixed, so that the low bits, which pick the slot, depend on every byte.
  hash ^= hash >> 15;
  hash *= 0x2c1b3c6dU;
  hash ^= hash >> 12;
  return hash;
}

bool TvAlbumIds::Same(const Slot& slot, std::string_view id) const {
  if (slot.keySize != id.size()) return false;
  // Stored keys are already lower-cased, so only the id's bytes are lowered here.
  const char* key = keys_.data() + slot.keyAt;
  for (std::size_t k = 0; k < id.size(); ++k)
    if (key[k] != platform::AsciiLower(id[k])) return false;
  return true;
}

std::size_t TvAlbumIds::SlotOf(std::string_view id, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].album != kNone && !(slots_[at].hash == hash && Same(slots_[at], id))) at = (at + 1) & mask;
  return at;
}

void TvAlbumIds::Reserve(std::size_t ids) {
  // At most half full.
  const std::size_t slots = std::bit_ceil(std::max<std::size_t>(ids * 2, 16));
  // The table only ever grows. Reserve never shrinks it.
  if (slots > slots_.size()) Grow(slots);
}

void TvAlbumIds::Grow(std::size_t slots) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(slots, Slot{});
  for (const Slot& s : old) {
    if (s.album == kNone) continue;
    // Old slots are placed by their stored hashes without comparing keys, since they are already
    // distinct, and keys_ stays as it is.
    std::size_t at = s.hash & (slots - 1);
    while (slots_[at].album != kNone) at = (at + 1) & (slots - 1);
    slots_[at] = s;
  }
}

int TvAlbumIds::Add(std::string_view id, int album) {
  // Growth keeps (count + 1) × 2 within the slot count. For example, with 8 ids in 16 slots, 18 >
  // 16, so the table grows to 32 slots.
  if ((count_ + 1) * 2 > slots_.size()) Grow(std::bit_ceil(std::max<std::size_t>((count_ + 1) * 2, 16)));
  const std::uint32_t hash = Hash(id);
  Slot& slot = slots_[SlotOf(id, hash)];
  if (slot.album != kNone) return slot.album;
  // keyAt is the key's offset in keys_, and keySize is its length.
  slot = {hash, album, std::uint32_t(keys_.size()), std::uint32_t(id.size())};
  for (const char c : id) keys_.push_back(platform::AsciiLower(c));
  ++count_;
  return kNone;
}

int TvAlbumIds::Find(std::string_view id) const {
  // An empty table may have no slots, and the mask in SlotOf would then wrap past zero.
  if (count_ == 0) return kNone;
  return slots_[SlotOf(id, Hash(id))].album;
}

}  // namespace player
