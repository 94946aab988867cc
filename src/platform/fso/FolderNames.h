#pragma once
// The names one folder holds, read once as the system gives them and hashed
// without making a string of each, to answer "is this name there, and what
// is it" for many names: every album folder of a library lies in one folder
// of thousands of names, and a list tests thousands of them.
#include <QString>
#include <QStringView>
#include <string>
#include <vector>

namespace platform {

class FolderNames {
 public:
  // Lists `folder` as spelt.
  explicit FolderNames(const QString& folder);

  // False when the folder could not be listed.
  bool Read() const { return read_; }
  // The entry's dirent type (DT_DIR, DT_LNK...) when `name` is there as
  // spelt, else -1.
  int TypeOf(QStringView name) const;

 private:
  struct Slot {
    quint32 hash = 0;
    quint32 entry = 0;  // 1 + the entry's index; 0: free
  };
  static quint32 Hash(const char* name, std::size_t size);

  bool read_ = false;
  std::string names_;                 // every name, one after another
  std::vector<quint32> starts_;       // where each name begins, and where the last ends
  std::vector<unsigned char> types_;  // each name's dirent type
  std::vector<Slot> slots_;           // open addressing, a power of two in size
};

}  // namespace platform
