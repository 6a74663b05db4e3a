#pragma once

// The portrait that stands for a computer player by its display name alone:
// the bot's own portrait, or the first generic portrait of its kind.

#include <QString>
#include <QWidget>

class QPainter;

namespace zolv {

class BotFace : public QWidget {
  Q_OBJECT

 public:
  explicit BotFace(QString name, QWidget* parent = nullptr);

  const QString& name() const { return name_; }

  // Paints the face covering `box`, decoded at `px` square; nothing (and one
  // log line) when its picture cannot be decoded.
  static void paint(QPainter& painter, const QString& name, const QRectF& box, int px);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
};

}  // namespace zolv
