#pragma once

// The light strip under the top edge of a game screen that holds a short
// message (the connection state, a refused move, a kicked player), and its
// one-line text form.

#include <QWidget>

class QLabel;
class QPainter;

namespace zolv {

class TopBanner : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kSurface = 0xFFF7F3EA;
  static constexpr QMargins kPadding{16, 8, 16, 16};

  // Takes `child` into the strip (may be null and set later).
  explicit TopBanner(QWidget* child = nullptr, QWidget* parent = nullptr);
  void setChild(QWidget* child);

  // The surface of a strip of `size` with its shadow below.
  static void paint(QPainter& painter, QSizeF size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* child_ = nullptr;
};

class TopToastBanner : public TopBanner {
  Q_OBJECT

 public:
  static constexpr QRgb kText = 0xFF0B0D10;

  explicit TopToastBanner(const QString& text = {}, QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const;

 private:
  QLabel* label_;
};

}  // namespace zolv
