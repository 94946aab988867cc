#pragma once
// An X server of the test's own: Xvfb on a display number free on this
// computer (the server picks it), for a test that needs a screen no other
// program shares and a window manager of its own on it, whatever runs on
// the test command's display (xvfb-run alone, or a desktop's window
// manager). It ends when the object goes.
#include <QProcess>
#include <QString>

namespace tunora::test {

class OwnXServer {
 public:
  // A screen of this size, 24 bits deep.
  explicit OwnXServer(int width = 1280, int height = 768);
  ~OwnXServer();
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;
  bool ok() const { return !name_.isEmpty(); }
  // Why there is none, when there is none.
  QString why() const { return why_; }
  // The display's name (":N"), as DISPLAY gives it; empty when there is none.
  QString name() const { return name_; }

 private:
  QProcess xvfb_;
  QString name_;
  QString why_;
};

}  // namespace tunora::test
