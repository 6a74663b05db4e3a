/*
 * Shows the "Continue Playing" page: an optional offline draft and the saved online tables, each
 * as a tappable card. RecentMatchesScreen builds its header, its scrolling list and its empty
 * state once. It then calls rebuild(), which clears the list and refills it, and rebuild() runs
 * again each time recentTables emits changed. Each card takes its text from offlineDraftContent or
 * recentTableContent, plus a callback that hands the chosen draft or table to the inputs' handler.
 * RecentMatchCard tracks hover and press, eases its scale and glass toward their targets, and
 * draws through the static paint(). That function blurs the backdrop on every paint but keeps the
 * card's face in a cached layer.
 */
#include "multiplayer/recent_matches_screen.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

#include "platform/haptic_feedback.h"
#include "widgets/chrome/centered_column.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/eased_value.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/paint_layers.h"
#include "widgets/paint/suit_glyph.h"
#include "widgets/paint/theme.h"

namespace zolv {

namespace {

// Sigma of the backdrop blur under the card's shape.
constexpr double kBlurSigma = 12;
// Size of the faint corner suit glyph and the opacity it is painted with.
constexpr double kFaintSuit = 72;
constexpr double kFaintSuitOpacity = 0.045;
// Easing durations, in milliseconds, for the press scale and for the glass blend.
constexpr double kScaleMs = 120;
constexpr double kGlassMs = 140;

// Yorn is marked with clubs; every other mode with spades.
Suit modeSuit(GameType mode) { return mode == GameType::yorn ? Suit::c : Suit::s; }

// The mode mark: a small rounded box around a grey suit.
void paintModeGlyph(QPainter& painter, QRectF box, GameType mode) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
  painter.setBrush(QColor(255, 255, 255, 10));
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  // The suit takes 48% of the box width and is placed around the centre: a 40 box gives a 19.2
  // glyph whose top-left sits 9.6 above and left of the centre.
  const double suit = box.width() * 0.48;
  painter.translate(box.center().x() - suit / 2, box.center().y() - suit / 2);
  SuitGlyph::paint(painter, modeSuit(mode), suit, QColor::fromRgba(palette::textSecondary));
  painter.restore();
}

// "Continue ›", right-aligned at `right`, centred on `centerY`.
void paintContinueCue(QPainter& painter, double right, double centerY) {
  const fonts::TextStyle style{12, 600};
  const QString text = QStringLiteral("Continue");
  const fonts::TextBox box = fonts::measure(text, style);
  const double chevron = 8;
  // From the right edge leftward come the 8 chevron slot, a gap of 6, then the text.
  const double left = right - chevron - 6 - box.width;
  fonts::paint(painter, text, style, QPointF(left, centerY - box.height / 2), QColor::fromRgba(palette::textSecondary));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor::fromRgba(palette::textSecondary), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const double x = right - chevron + 2;
  // The chevron starts at right-6, points to right-1.5 and is 9 tall, centred on centerY.
  painter.drawPolyline(QPolygonF({QPointF(x, centerY - 4.5), QPointF(x + 4.5, centerY), QPointF(x, centerY + 4.5)}));
  painter.restore();
}

}  // namespace

QString recentJoinedLabel(std::int64_t savedAt, std::int64_t now) {
  const QString age = QString::fromStdString(formatSavedAtRelative(savedAt, now));
  // The relative age from formatSavedAtRelative, prefixed with "Joined ".
  return age == QStringLiteral("just now") ? QStringLiteral("Joined just now") : QStringLiteral("Joined ") + age;
}

RecentCardContent recentTableContent(const SavedMatch& match, std::int64_t now) {
  RecentCardContent content;
  content.mode = match.gameType;
  content.codeLine = true;
  content.lines.push_back(QString::fromStdString(match.inviteCode));
  // The seat is stored from 0 and shown from 1, so seat 2 reads "Seat 3". The line is left out
  // when no seat was saved.
  if (match.seat) content.lines.push_back(QStringLiteral("Seat %1").arg(*match.seat + 1));
  content.lines.push_back(recentJoinedLabel(match.savedAt, now));
  return content;
}

RecentCardContent offlineDraftContent(const OfflineMatchDraft& draft, std::int64_t now) {
  RecentCardContent content;
  content.mode = draft.gameType;
  // A single line: "Offline", a middle dot, then the draft's relative age.
  content.lines.push_back(QStringLiteral("Offline \u00B7 ") +
                          QString::fromStdString(formatSavedAtRelative(draft.savedAt, now)));
  return content;
}

// --- a card -----------------------------------------------------------------------------

RecentMatchCard::RecentMatchCard(RecentCardContent content, std::function<void()> onTap, QWidget* parent,
                                 FrameClock* clock)
    : QWidget(parent),
      content_(std::move(content)),
      onTap_(std::move(onTap)),
      scale_(std::make_unique<EasedValue<double>>(1.0, kScaleMs, curves::easeOutCubic(), this, [this] { update(); }, clock)),
      glass_(std::make_unique<EasedValue<double>>(0.0, kGlassMs, curves::easeOutCubic(), this, [this] { update(); }, clock)) {
  // The card is a fixed-height row that fills the width. Its accessible name is the content's
  // title.
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover, true);
  // The minimum height matches sizeHint: kHeight plus 2.
  setMinimumHeight(static_cast<int>(kHeight) + 2);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(content_.title());
}

RecentMatchCard::~RecentMatchCard() = default;

QSize RecentMatchCard::sizeHint() const { return QSize(RecentMatchesScreen::kMaxWidth, static_cast<int>(kHeight) + 2); }

// A snapshot of the interaction state, so that the static paint() depends on no widget.
RecentCardLook RecentMatchCard::look() const { return {pressed_, hovered_, scale_->value(), glass_->value()}; }

void RecentMatchCard::setPressed(bool value) {
  if (value == pressed_) return;
  pressed_ = value;
  // Pressing eases toward kPressedScale and full glass; releasing eases back to 1 and 0. update()
  // repaints at once for the offset change, which is not eased.
  scale_->setTarget(pressed_ ? kPressedScale : 1.0);
  glass_->setTarget(pressed_ ? 1.0 : 0.0);
  update();
}

// Hover only moves the card up by 1 and is not animated.
void RecentMatchCard::setHovered(bool value) {
  if (value == hovered_) return;
  hovered_ = value;
  update();
}

void RecentMatchCard::enterEvent(QEnterEvent*) { setHovered(true); }

void RecentMatchCard::leaveEvent(QEvent*) {
  setHovered(false);
  // Leaving also clears the press, so dragging off the card and releasing does not count as a tap.
  setPressed(false);
}

void RecentMatchCard::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) setPressed(true);
}

void RecentMatchCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A tap needs a press that is still active and a release inside the card. A leave in between has
  // already cleared pressed_.
  const bool tapped = pressed_ && rect().contains(event->position().toPoint());
  // The press state is reset before the tap callback runs.
  setPressed(false);
  if (!tapped) return;
  haptics().lightImpact();
  // The haptic fires on every tap; an empty onTap_ is skipped.
  if (onTap_) onTap_();
}

void RecentMatchCard::paint(QPainter& painter, QSizeF size, const RecentCardContent& content,
                            const RecentCardLook& look, blur::BackdropBlurCache* cache) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Pressed: 1 down and a little smaller; hovered: 1 up.
  const double offset = look.pressed ? 1 : (look.hovered ? -1 : 0);
  // Scales about the card's centre: move to the centre plus the hover or press offset, scale, then
  // move back.
  painter.translate(size.width() / 2, size.height() / 2 + offset);
  painter.scale(look.scale, look.scale);
  painter.translate(-size.width() / 2, -size.height() / 2);
  const QRectF box(QPointF(0, 0), size);

  // The glass blends from its resting to its pressed decoration by pressProgress, from 0 to 1.
  const BoxDecoration glass =
      BoxDecoration::lerp(ChromeButtonTokens::glassSecondaryDecoration(kRadius, false),
                          ChromeButtonTokens::glassSecondaryDecoration(kRadius, true), look.pressProgress);
  const QPainterPath shape = glass.shape(box);
  // The backdrop blur runs on every paint, outside the kept layer, using the card's own blur
  // cache.
  blur::blurBackdrop(painter, shape, kBlurSigma, cache);

  // Over the blur, the card's face stands still: it is painted once per
  // content, press state and size and kept (see paintKeptLayer).
  QByteArray faceKey("recent-card");
  {
    // The key appends the mode, codeLine, the line count and then each line, so different splits
    // of the same text give different keys.
    QDataStream out(&faceKey, QIODevice::Append);
    out << static_cast<qint32>(content.mode) << content.codeLine << static_cast<quint32>(content.lines.size());
    for (const QString& line : content.lines) out << line;
    // Press progress is rounded to steps of 1/4096: 0.5 gives 2048. Progress values that round the
    // same share one kept face.
    out << static_cast<qint64>(std::llround(look.pressProgress * 4096)) << size;
  }
  // The kept layer covers 2 more than the box on each side.
  paintKeptLayer(painter, faceKey, box.adjusted(-2, -2, 2, 2), [&](QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    glass.paint(painter, box);

    // The faint suit in the lower right, cut by the card's edge.
    painter.save();
    painter.setClipPath(shape);
    painter.setOpacity(kFaintSuitOpacity);
    // The 72 glyph starts 56.16 left of the right edge and 51.84 above the bottom edge, so part of
    // it runs past the card and is clipped by the shape.
    painter.translate(size.width() - kFaintSuit * 0.78, size.height() - kFaintSuit * 0.72);
    SuitGlyph::paint(painter, modeSuit(content.mode), kFaintSuit, QColor::fromRgba(palette::textPrimary));
    painter.restore();

    // The row: mode mark, text column, continue cue.
    const double pad = 16;
    const double glyph = 40;
    paintModeGlyph(painter, QRectF(pad, (size.height() - glyph) / 2, glyph, glyph), content.mode);
    const double textLeft = pad + glyph + 14;
    const double cueWidth = 84;
    // Text gets what is left after 70 on the left (pad, glyph, gap), the 84 cue column and the
    // right pad. A width of 320 gives 150, and it never goes below 0.
    const double textWidth = std::max(0.0, size.width() - textLeft - cueWidth - pad);

    const fonts::TextStyle titleStyle{22, 900};
    const fonts::TextStyle lineStyle{12, 500};
    const fonts::TextStyle codeStyle{13, 700, false, 0, 2};
    double height = fonts::measure(content.title(), titleStyle).height;
    for (std::size_t i = 0; i < content.lines.size(); ++i) {
      height += 2 + fonts::measure(content.lines[i], i == 0 && content.codeLine ? codeStyle : lineStyle).height;
    }
    double y = (size.height() - height) / 2;
    const fonts::TextBox title = fonts::measure(content.title(), titleStyle);
    fonts::paint(painter, content.title(), titleStyle, QPointF(textLeft, y), QColor::fromRgba(palette::textPrimary));
    // The chip sits 8 right of the title, centred on the title's height; the pill is the text plus
    // 14 across and 6 down.
    if (content.biddingChip()) {
      const fonts::TextStyle chipStyle{10, 800};
      const QString chipText = QStringLiteral("Bidding");
      const fonts::TextBox chip = fonts::measure(chipText, chipStyle);
      const QRectF pill(textLeft + title.width + 8, y + (title.height - chip.height - 6) / 2, chip.width + 14,
                        chip.height + 6);
      painter.setPen(QPen(withAlpha(palette::accentPink, 0.45), 1));
      painter.setBrush(withAlpha(palette::accentPink, 0.14));
      painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
      fonts::paintCentred(painter, chipText, chipStyle, pill.center(), QColor::fromRgba(0xFFFF8FB3));
    }
    y += title.height;
    for (std::size_t i = 0; i < content.lines.size(); ++i) {
      const fonts::TextStyle& style = i == 0 && content.codeLine ? codeStyle : lineStyle;
      y += 2;
      // Each line is elided to textWidth, and y advances by the height of the elided text.
      const QString text = fonts::elided(content.lines[i], style, textWidth);
      fonts::paint(painter, text, style, QPointF(textLeft, y), QColor::fromRgba(palette::textSecondary));
      y += fonts::measure(text, style).height;
    }
    // The cue ends at the right pad and is centred on the card's height.
    paintContinueCue(painter, size.width() - pad, size.height() / 2);
  });
  painter.restore();
}

void RecentMatchCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Counts the blur computations done during this paint and adds them to ownBlurs_.
  const std::uint64_t before = blur::blurComputations();
  // The card paints at kHeight, not at the widget's own height.
  paint(painter, QSizeF(width(), kHeight), content_, look(), &blurCache_);
  ownBlurs_ += blur::blurComputations() - before;
}

// --- the page ---------------------------------------------------------------------------

RecentMatchesScreen::RecentMatchesScreen(RecentMatchesInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
  auto* body = new QWidget;
  auto* page = new QVBoxLayout(body);
  page->setContentsMargins(16, 12, 16, 0);
  page->setSpacing(0);

  auto* header = new QHBoxLayout;
  auto* back = new QPushButton(QStringLiteral("\u2190 Back"), body);
  AppChrome::bareTextButtonStyle(QColor::fromRgba(palette::textPrimary)).applyTo(back);
  back->setFont(fonts::font(15, 700));
  // The back button does nothing when no onBack was given.
  connect(back, &QPushButton::clicked, this, [this] {
    if (inputs_.onBack) inputs_.onBack();
  });
  auto* title = alignedChromeLabel(QStringLiteral("Continue Playing"), 20, 800, palette::textPrimary, body);
  title->setWordWrap(false);
  // The title stands centred on the page, not between the button and the edge.
  auto* balance = new QWidget(body);
  // An empty widget as wide as the back button on the other side, so the stretched title ends up
  // centred on the page.
  balance->setFixedWidth(back->sizeHint().width());
  header->addWidget(back);
  header->addWidget(title, 1);
  header->addWidget(balance);
  page->addLayout(header);
  page->addSpacing(24);
  page->addWidget(alignedChromeLabel(QString::fromUtf8("Your active tables \u2014 tap to rejoin"), 14, 500, palette::textSecondary, body));
  page->addSpacing(16);

  // The list starts at the top and scrolls; it is centred across, at most
  // 320 wide.
  auto* scroll = new QScrollArea(body);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(quietScrollAreaStyle());
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  auto* across = new QHBoxLayout(content);
  across->setContentsMargins(0, 0, 0, 16);
  // The list host is capped at kMaxWidth.
  listHost_ = new QWidget(content);
  listHost_->setMaximumWidth(kMaxWidth);
  list_ = new QVBoxLayout(listHost_);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  across->addStretch(1);
  // Stretches of 1 on each side against 100 give the list almost all the width until it reaches
  // its cap; after that the stretches split the rest and centre it.
  across->addWidget(listHost_, 100);
  across->addStretch(1);
  setQuietScrollContent(scroll, content);
  scroll_ = scroll;
  page->addWidget(scroll, 1);

  // The empty state: a column across the page's width, at most 320, centred;
  // its texts wrap at the column's width (never at their own narrow hint).
  auto* emptyBox = new QWidget(body);
  auto* emptyLayout = new QVBoxLayout(emptyBox);
  emptyLayout->setContentsMargins(0, 0, 0, 0);
  emptyLayout->addStretch(1);
  auto* emptyColumn = new QWidget(emptyBox);
  emptyColumn->setObjectName(QStringLiteral("emptyColumn"));
  emptyColumn->setMaximumWidth(kMaxWidth);
  auto* column = new QVBoxLayout(emptyColumn);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* spade = new SuitGlyph(Suit::s, 44, withAlpha(palette::textSecondary, 0.35), emptyColumn);
  column->addWidget(spade, 0, Qt::AlignHCenter);
  column->addSpacing(12);
  column->addWidget(alignedChromeLabel(QStringLiteral("No active tables"), 17, 800, palette::textPrimary, emptyColumn));
  column->addSpacing(6);
  column->addWidget(alignedChromeLabel(QStringLiteral("Tables you join online appear here so you can jump back in."), 14, 500,
                               palette::textSecondary, emptyColumn));
  auto* emptyAcross = new QHBoxLayout;
  emptyAcross->setSpacing(0);
  emptyAcross->addStretch(1);
  emptyAcross->addWidget(emptyColumn, 100);
  emptyAcross->addStretch(1);
  emptyLayout->addLayout(emptyAcross);
  // A stretch of 1 above and 2 below puts the empty column above the page's middle.
  emptyLayout->addStretch(2);
  empty_ = emptyBox;
  page->addWidget(emptyBox, 1);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  // The scaffold wraps the whole body; both the list and the empty state live inside it.
  root->addWidget(new ChromeScaffold(body, nullptr, false, this, inputs_.clock));

  if (inputs_.recentTables != nullptr) {
    // The list is rebuilt each time the saved tables change.
    connect(inputs_.recentTables, &LastOnlineMatch::changed, this, &RecentMatchesScreen::rebuild);
  }
  // The first fill happens here, so the page is never shown empty of both states.
  rebuild();
}

RecentMatchesScreen::~RecentMatchesScreen() = default;

QStringList RecentMatchesScreen::sections() const {
  QStringList out;
  // Section titles in the order they were added, read from the live labels.
  for (QLabel* label : sections_) out.push_back(label->text());
  return out;
}

void RecentMatchesScreen::rebuild() {
  // Takes every layout item until none is left, spacings and stretch included. Widgets are hidden
  // now and deleted later by the event loop; layout items are deleted at once.
  while (QLayoutItem* item = list_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  // Both lists point at widgets that are about to be deleted, so they are cleared with them.
  cards_.clear();
  sections_.clear();

  // The clock can be injected through inputs_.now; otherwise the current time in milliseconds is
  // used.
  const std::int64_t now = inputs_.now ? inputs_.now() : QDateTime::currentMSecsSinceEpoch();
  const std::vector<SavedMatch> tables =
      inputs_.recentTables != nullptr ? inputs_.recentTables->matches() : std::vector<SavedMatch>{};
  // With no draft and no tables, only the empty state shows and the list is hidden.
  const bool nothing = tables.empty() && !inputs_.offlineDraft;
  empty_->setVisible(nothing);
  scroll_->setVisible(!nothing);
  if (nothing) return;

  // Adds a heading label to the list, followed by an 8 gap.
  auto section = [this](const QString& text) {
    QLabel* label = chromeLabel(text, 12, 800, palette::textSecondary, listHost_);
    sections_.push_back(label);
    list_->addWidget(label);
    list_->addSpacing(8);
  };
  if (inputs_.offlineDraft) {
    section(QStringLiteral("Offline"));
    // The draft is copied into the callback, so a tap passes the draft as it was when the list was
    // built.
    const OfflineMatchDraft draft = *inputs_.offlineDraft;
    auto* card = new RecentMatchCard(
        offlineDraftContent(draft, now),
        [this, draft] {
          if (inputs_.onChooseDraft) inputs_.onChooseDraft(draft);
        },
        listHost_, inputs_.clock);
    cards_.push_back(card);
    list_->addWidget(card);
  }
  if (!tables.empty()) {
    // The 24 gap between the sections is added only when the offline section is above.
    if (inputs_.offlineDraft) list_->addSpacing(24);
    section(QStringLiteral("Online"));
    for (std::size_t i = 0; i < tables.size(); ++i) {
      // An 8 gap goes between cards, none before the first.
      if (i > 0) list_->addSpacing(8);
      // Each card's callback keeps its own copy of its table.
      const SavedMatch table = tables[i];
      auto* card = new RecentMatchCard(
          recentTableContent(table, now),
          [this, table] {
            if (inputs_.onChooseTable) inputs_.onChooseTable(table);
          },
          listHost_, inputs_.clock);
      cards_.push_back(card);
      list_->addWidget(card);
    }
  }
  // The trailing stretch keeps the cards at the top of the scroll area.
  list_->addStretch(1);
}

}  // namespace zolv
