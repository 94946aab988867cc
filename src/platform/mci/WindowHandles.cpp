#include <QHash>
#include <QPointer>
#include <QWidget>

#include "platform/mci/Mci.h"

namespace platform::mci {

namespace {
struct HandleTable {
  long next = 0x10000;
  QHash<long, QPointer<QWidget>> widgets;
  QHash<QWidget*, long> numbers;
};
HandleTable& table() {
  static HandleTable handles;
  return handles;
}
}  // namespace

long HandleOf(QWidget* widget) {
  if (!widget) return 0;
  HandleTable& t = table();
  auto found = t.numbers.find(widget);
  // A widget at the address of a destroyed one gets a new number.
  if (found != t.numbers.end() && t.widgets.value(found.value())) return found.value();
  const long number = t.next++;
  t.widgets.insert(number, widget);
  t.numbers.insert(widget, number);
  return number;
}

QWidget* WidgetOf(long handle) { return table().widgets.value(handle).data(); }

}  // namespace platform::mci
