/*
 * Paints a bot's portrait, found from its display name through botFaceAssetPath, cropped to cover
 * its box and decoded through the shared avatar cache.
 */
#include "widgets/table/bot_face.h"

#include <QPainter>

#include <algorithm>
#include <utility>

#include "widgets/table/avatar_image.h"
#include "session/bot_avatar.h"

namespace zolv {

BotFace::BotFace(QString name, QWidget* parent) : QWidget(parent), name_(std::move(name)) {}

void BotFace::paint(QPainter& painter, const QString& name, const QRectF& box, int px) {
  const QImage image = avatarAssetImage(botFaceAssetPath(name.toStdString()), px);
  paintCoverImage(painter, image, box);
}

void BotFace::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The larger side is used because the cover crop scales the square picture up to that side.
  const double side = std::max(width(), height());
  paint(painter, name_, QRectF(rect()), avatarCachePx(this, side));
}

}  // namespace zolv
