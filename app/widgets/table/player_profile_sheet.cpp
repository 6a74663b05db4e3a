/*
 * Builds the profile card as a column of widgets under a blank band where paintEvent draws the
 * round portrait: the name, an optional "@username" line, an optional mute pill and a Close
 * button. The mute pill reads the voice source's local mute state again on each changed signal, so
 * its label follows toggles made anywhere. showPlayerProfileSheet hands the card to a
 * ModalOverlay, makes Close finish the overlay, and turns the overlay's bool result into a void
 * future.
 */
#include "widgets/table/player_profile_sheet.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "widgets/paint/theme.h"
#include "widgets/table/avatar_image.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/table/seat_voice_source.h"

namespace zolv {

namespace {

constexpr QRgb kPortraitDisc = 0xFF2A2F38;
// Gap above the portrait circle; the layout's top spacing and paintEvent's circle centre both use
// it, so the two stay in step.
constexpr int kPortraitTop = 4;

}  // namespace

QString profileInitial(const QString& displayName) {
  if (displayName.isEmpty()) return QStringLiteral("?");
  // The first grapheme boundary gives the initial's length: a letter plus a combining accent is
  // two code units, so left(2) keeps both and toUpper works on the whole cluster.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, displayName);
  const qsizetype end = graphemes.toNextBoundary();
  // A broken string (a lone surrogate) still gives whole code points.
  qsizetype length = end > 0 ? end : 1;
  // When the first boundary falls after a high surrogate that has a unit after it, the length
  // widens to 2 so the initial keeps both halves of the pair; a one-unit name keeps length 1.
  if (length == 1 && displayName.at(0).isHighSurrogate() && displayName.size() > 1) length = 2;
  return displayName.left(length).toUpper();
}

PlayerProfileCard::PlayerProfileCard(const QString& displayName, bool isBot, const QImage& picture,
                                     const std::optional<QString>& voiceIdentity, const QString& username,
                                     SeatVoiceSource* voice, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), picture_(picture), initial_(profileInitial(displayName)), voiceIdentity_(voiceIdentity),
      voice_(voice) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // The portrait is painted, not a widget, so this spacing is its only room: 4 + 96 + 8 = 108
  // pixels before the name.
  column->addSpacing(kPortraitTop + static_cast<int>(2 * kRadius) + 8);
  name_ = chromeLabel(displayName, 20, 800, palette::textPrimary);
  name_->setAlignment(Qt::AlignHCenter);
  column->addWidget(name_);
  // Bots never get a username line, and an empty username shows none.
  if (!isBot && !username.isEmpty()) {
    username_ = chromeLabel(QStringLiteral("@") + username, 14, 500, palette::textSecondary);
    username_->setAlignment(Qt::AlignHCenter);
    column->addWidget(username_);
  }
  // The pill needs both values; refreshMute and the toggle lambda dereference voice_ and
  // voiceIdentity_ without further checks, relying on this test.
  if (voice_ != nullptr && voiceIdentity_) {
    column->addSpacing(6);
    ChromeButtonOptions options;
    options.height = 44;
    options.expand = true;
    options.padding = QMarginsF(0, 0, 0, 0);
    // The identity is captured by value, so each toggle targets this player.
    const QString identity = *voiceIdentity_;
    mute_ = new ChromeSecondaryButton([this, identity] { voice_->toggleParticipantMute(identity); }, options);
    mute_->setFixedHeight(44);
    column->addWidget(mute_);
    // Sets the first label now; the connection below, tied to this card as context, keeps it
    // current.
    refreshMute();
    connect(voice_, &SeatVoiceSource::changed, this, [this] { refreshMute(); });
  }
  close_ = new QPushButton(QStringLiteral("Close"));
  AppChrome::bareTextButtonStyle().applyTo(close_);
  close_->setFont(fonts::font(15, 700));
  close_->setFixedHeight(36);
  // With no onClose the button does nothing here; showPlayerProfileSheet passes nullptr and wires
  // the button to the overlay itself.
  if (onClose) connect(close_, &QPushButton::clicked, this, [onClose] { onClose(); });
  column->addWidget(close_, 0, Qt::AlignHCenter);
}

void PlayerProfileCard::refreshMute() {
  // A card without voice or identity has no pill, so there is nothing to relabel.
  if (mute_ == nullptr) return;
  mute_->setLabel(voice_->isLocallyMuted(*voiceIdentity_) ? QStringLiteral("Unmute") : QStringLiteral("Mute"));
}

void PlayerProfileCard::paintPortrait(QPainter& painter, QPointF centre, double radius, const QImage& picture,
                                      const QString& initial) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  QPainterPath circle;
  circle.addEllipse(box);
  // A picture is clipped to the circle; otherwise a dark disc with the initial at 0.8 of the
  // radius (38 px for radius 48).
  if (!picture.isNull()) {
    painter.setClipPath(circle);
    paintCoverImage(painter, picture, box);
  } else {
    painter.fillPath(circle, QColor::fromRgba(kPortraitDisc));
    // Drawn as text so that an emoji initial falls back to the colour emoji font.
    painter.setPen(QColor::fromRgba(palette::textPrimary));
    painter.setFont(fonts::font(static_cast<int>(radius * 0.8), 800));
    painter.drawText(box, Qt::AlignCenter, initial);
  }
  painter.restore();
}

void PlayerProfileCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Centre at half the width and 4 + 48 = 52 down, matching the spacing reserved in the
  // constructor.
  paintPortrait(painter, QPointF(width() / 2.0, kPortraitTop + kRadius), kRadius, picture_, initial_);
}

QFuture<void> showPlayerProfileSheet(QWidget* anchor, const QString& displayName, bool isBot, const QImage& picture,
                                     const std::optional<QString>& voiceIdentity, const QString& username,
                                     SeatVoiceSource* voice) {
  // The card gets no parent and no onClose; it goes to ModalOverlay::open and Close is connected
  // below.
  auto* card = new PlayerProfileCard(displayName, isBot, picture, voiceIdentity, username, voice, nullptr);
  ModalOptions options;
  options.maxWidth = 320;
  options.objectName = QString::fromLatin1(kPlayerProfileSheetName);
  ModalOverlay* overlay = ModalOverlay::open(anchor, card, options);
  // When no overlay opens, an already finished future is returned, so anyone awaiting the sheet
  // does not wait forever.
  if (overlay == nullptr) return QtFuture::makeReadyFuture();
  // Close finishes the overlay with false; the overlay is the connection's context, so the link
  // ends with it.
  QObject::connect(card->closeButton(), &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
  // The overlay's bool is dropped; callers only learn that the card closed.
  return overlay->result().then([](bool) {});
}

}  // namespace zolv
