/*
 * Creates the window, which is deleted on close, shows it and returns it.
 */
#include "upgrade/Main.h"

#include "upgrade/Form1.h"

namespace upgrade {

Form1* Main() {
  auto* form = new Form1;
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  return form;
}

}  // namespace upgrade
