#pragma once
// A picture progress bar: the part of the face up to Value is copied from a
// bar picture over a background picture, with a caption (the value, a
// percentage or a custom text) in its middle. The left mouse button drags the
// value, the right one steps it one unit toward the pointer. The control
// keeps the size of its background picture (a built-in 180 x 19 image until
// one is set). No window places it yet.
//
// Writing an out-of-range Value, a Max not above Min or a Min not below Max
// raises platform::BasicError 380 to the writer and changes nothing.
#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace core {

class cpvProgressBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString CaptionCustom READ CaptionCustom WRITE SetCaptionCustom)
  Q_PROPERTY(int CaptionFormat READ CaptionFormat WRITE SetCaptionFormat)
  Q_PROPERTY(QPixmap BarPicture READ BarPicture WRITE SetBarPicture)
  Q_PROPERTY(QPixmap BarPictureBack READ BarPictureBack WRITE SetBarPictureBack)
  Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
  Q_PROPERTY(int Max READ Max WRITE SetMax)
  Q_PROPERTY(int Min READ Min WRITE SetMin)
  Q_PROPERTY(int Orientation READ Orientation WRITE SetOrientation)
  Q_PROPERTY(int Value READ Value WRITE SetValue)

 public:
  // The saved properties, as (key, value) pairs in the order they are written.
  using PropertyBag = QList<QPair<QString, QVariant>>;

  explicit cpvProgressBar(QWidget* parent = nullptr);

  QString CaptionCustom() const { return captionCustom_; }
  void SetCaptionCustom(const QString& text);
  int CaptionFormat() const { return captionFormat_; }
  void SetCaptionFormat(int format);
  QPixmap BarPicture() const { return bar_; }
  void SetBarPicture(const QPixmap& picture);
  QPixmap BarPictureBack() const { return barBack_; }
  void SetBarPictureBack(const QPixmap& picture);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool on) { setEnabled(on); }
  QFont Font() const { return font(); }
  void SetFont(const QFont& font);
  QColor FontColor() const { return fontColour_; }
  void SetFontColor(const QColor& colour);
  int Max() const { return max_; }
  void SetMax(int value);
  int Min() const { return min_; }
  void SetMin(int value);
  int Orientation() const { return orientation_; }
  void SetOrientation(int orientation) { orientation_ = orientation; }
  int Value() const { return value_; }
  void SetValue(int value);
  int MousePointer() const { return mousePointer_; }
  void SetMousePointer(int pointer);
  QPixmap MouseIcon() const { return mouseIcon_; }
  void SetMouseIcon(const QPixmap& icon);

  // Redraws the face.
  void Refresh();
  // The face as last drawn.
  QImage Face() const { return face_.toImage(); }
  // The caption the face shows now ("" for none).
  QString CaptionText() const;

  PropertyBag WriteProperties() const;
  // Takes each saved value, or the default for a missing key; raises no events.
  void ReadProperties(const PropertyBag& bag);

 signals:
  void Click();
  void ArrivedFirst();
  void ArrivedLast();
  void ValueChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void FitToBackground();
  int PointerValue(int x, int y) const;
  void Press(Qt::MouseButton button, int x, int y);
  void Move(int x, int y);

  QString captionCustom_;
  int captionFormat_ = 0;
  QPixmap bar_;
  QPixmap barBack_;
  QPixmap background_;  // the face's background: built-in image or last back picture
  QColor fontColour_;
  int max_ = 100;
  int min_ = 0;
  int orientation_ = 0;
  int value_ = 0;
  int mousePointer_ = 0;
  QPixmap mouseIcon_;
  int range_ = 100;
  int lastReported_ = 0;
  bool dragging_ = false;
  Qt::MouseButton pressButton_ = Qt::NoButton;
  int pressX_ = 0;
  int pressY_ = 0;
  QPixmap face_;
  bool fitting_ = false;
};

}  // namespace core
