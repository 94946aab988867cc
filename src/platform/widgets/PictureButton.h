#pragma once
// A button drawn from pictures: one at rest, one while pressed, one while the
// pointer is over it (each falls back to the picture at rest). Without
// pictures it shows its caption as a flat button.
#include <QAbstractButton>
#include <QPixmap>

namespace platform::widgets {

class PictureButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit PictureButton(QWidget* parent = nullptr);

  void SetPictures(const QPixmap& normal, const QPixmap& pressed = {}, const QPixmap& hover = {});
  QPixmap NormalPicture() const { return normal_; }
  // The picture shown in the button's present state.
  QPixmap CurrentPicture() const;
  bool Hovered() const { return hovered_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QPixmap normal_;
  QPixmap pressed_;
  QPixmap hover_;
  bool hovered_ = false;
};

}  // namespace platform::widgets
