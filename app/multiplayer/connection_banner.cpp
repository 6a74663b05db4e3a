/*
 * Builds the strip that reports the game-server link at the top of a game screen: a row holding a
 * spinning loader, a status label and a Retry button, wrapped in a TopBanner. The constructor
 * builds the row once and then hands off to setStatus. setStatus alone decides which parts show
 * and sets the label's words and colour, taken from textFor and colorFor. For connected and
 * disconnected, sizeHint shrinks to zero so the strip takes no room. A Retry press calls the
 * callback given at construction.
 */
#include "multiplayer/connection_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/paint/brand_spade.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/table/top_banner.h"

namespace zolv {

namespace {

constexpr double kLoaderSize = 18;
constexpr int kGap = 8;

// These two statuses have nothing to report, so setStatus and sizeHint both hide the strip for
// them.
bool showsNothing(SocketConnectionStatus status) {
  return status == SocketConnectionStatus::connected || status == SocketConnectionStatus::disconnected;
}

// Both roles are set because a label paints its text with WindowText and a flat button with
// ButtonText, so one helper serves either widget.
void setTextColor(QWidget* w, QRgb color) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
  palette.setColor(QPalette::ButtonText, QColor::fromRgba(color));
  w->setPalette(palette);
}

}  // namespace

ConnectionBanner::ConnectionBanner(SocketConnectionStatus status, std::function<void()> onRetry, QWidget* parent,
                                   FrameClock* clock)
    : QWidget(parent), status_(status), onRetry_(std::move(onRetry)) {
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(kGap);
  loader_ = new BrandSpadeLoader(kLoaderSize, row, clock);
  text_ = new QLabel(row);
  text_->setTextFormat(Qt::PlainText);
  text_->setFont(fonts::font(14, 700));
  retry_ = new QPushButton(QStringLiteral("Retry"), row);
  retry_->setFlat(true);
  retry_->setCursor(Qt::PointingHandCursor);
  retry_->setFont(fonts::font(13, 700));
  setTextColor(retry_, kNearBlack);
  // The check matters because calling an empty std::function throws std::bad_function_call.
  connect(retry_, &QPushButton::clicked, this, [this] {
    if (onRetry_) onRetry_();
  });
  rowLayout->addWidget(loader_);
  rowLayout->addWidget(text_, 1);
  rowLayout->addWidget(retry_);
  // The row is as tall as the tallest of its parts whichever of them shows,
  // so the strip keeps its height when "Reconnecting…" turns into
  // "Connection lost" and Retry: the table under it does not jump.
  row->setFixedHeight(std::max({loader_->sizeHint().height(), text_->fontMetrics().height(),
                                 retry_->sizeHint().height()}));
  banner_ = new TopBanner(row, this, clock);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(banner_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The first status goes down the same path as every later change, so the right parts are hidden
  // or shown from the start.
  setStatus(status);
}

QString ConnectionBanner::textFor(SocketConnectionStatus status) {
  switch (status) {
    case SocketConnectionStatus::connecting:
      return QString::fromUtf8("Connecting\u2026");
    case SocketConnectionStatus::reconnecting:
      return QString::fromUtf8("Reconnecting\u2026");
    case SocketConnectionStatus::failed:
      return QStringLiteral("Connection lost");
    case SocketConnectionStatus::connected:
    case SocketConnectionStatus::disconnected:
      break;
  }
  // Reached for connected and disconnected, which gives the empty text the header promises.
  return {};
}

QRgb ConnectionBanner::colorFor(SocketConnectionStatus status) {
  switch (status) {
    case SocketConnectionStatus::reconnecting:
      return kAmber;
    case SocketConnectionStatus::failed:
      return kRed;
    default:
      return kNearBlack;
  }
}

void ConnectionBanner::setStatus(SocketConnectionStatus status) {
  // The comparison is made before status_ is overwritten. The constructor's own call compares
  // equal values, so the first status does not signal contentChanged.
  const bool changed = status != status_;
  status_ = status;
  const bool failed = status == SocketConnectionStatus::failed;
  banner_->setVisible(!showsNothing(status));
  // The loader shows only for connecting and reconnecting; for failed, the Retry button takes its
  // place.
  loader_->setVisible(!failed && !showsNothing(status));
  retry_->setVisible(failed);
  text_->setText(textFor(status));
  setTextColor(text_, colorFor(status));
  if (changed) banner_->contentChanged();
  // sizeHint depends on status_, so the layout must ask again. For example, going from
  // reconnecting to connected drops the hint to 0×0.
  updateGeometry();
}

QSize ConnectionBanner::sizeHint() const {
  if (showsNothing(status_)) return {0, 0};
  return banner_->sizeHint();
}

}  // namespace zolv
