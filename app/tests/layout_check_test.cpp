// The layout check: every table screen in each phase fixture of both games,
// laid out at every window size a player may use, must keep what the player
// reads or touches whole, inside the window and uncovered.
//
// A screen is built from a fixture as table_shot builds it (the real screen
// over a session that only shows), laid out at a size, and its pieces are
// collected as boxes in the window's coordinates: seat rings, names, chips
// and voice marks, the score line's stacks and badge, trick cards and their
// rank corners, hand cards and their rank corners, prompts and their titles,
// the cut overlay's lines, banner lines, the microphone and every visible
// button. Then:
//   - every piece lies inside the window;
//   - a text or a control (a name, a chip, a voice mark, a rank corner, a
//     button, a prompt's or a banner's line) overlaps no piece of another
//     owner, above or below it; the prompts (the bid panel, the trump
//     prompts) are drawn over the middle of the table and cover no card of
//     the trick (what the player decides on), no seat and no hand that
//     takes taps, and their titles lie over nothing;
//   - the six-player trump prompt enters from the asking seat at every size:
//     it sets off 36 above the asker's picture towards its panel's centre,
//     and through its entrance its panel and "trump?" chip are drawn where
//     the entrance's formulas put them;
//   - the cut overlay and the banners stand over the table, which stays in
//     view around them: their lines and buttons keep off every seat; at the
//     end of the match, when nothing in the hand or at the own seat can be
//     acted on any more, the match banner stands on the table's centre and
//     may lie over the own seat's picture and the cards left, never over
//     what the seat writes (its name, its bid or halo, its marks); the own
//     seat's bid or halo gives way only where the banner's lines reach it;
//   - a sweep's emblem (KOT, G-KOT), its glow included, is read like a
//     banner's line: it keeps off every seat's name.
// Each state is also checked online (other people at the table: their voice
// marks, the microphone over the reaction trigger) and resumed (the screen
// shows its first snapshot before it is laid out, as a stored match does).
// With QT_SCALE_FACTOR=2 (a CTest of its own) the same runs at 1280x800 at a
// device pixel ratio of 2. With ZOLV_LAYOUT_SHOTS=DIR each table state is
// also saved as DIR/<state>-<W>x<H>.png, and each lesson step as
// DIR/lesson-<step>-<W>x<H>.png, to be looked at.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "engine/format.h"
#include "multiplayer/protocol/payload.h"
#include "player/beat_scheduler.h"
#include "kavro/kavro_session_player_port.h"
#include "kavro/kavro_table_area.h"
#include "kavro/kavro_table_view.h"
#include "kavro/player_game_screen.h"
#include "player/presented_state.h"
#include "player/widgets/interactive_hand.h"
#include "yorn/yorn_player_game_screen.h"
#include "yorn/yorn_session_player_port.h"
#include "yorn/yorn_table_area.h"
#include "test_paths.h"
#include "tools/prompt_entrance.h"
#include "tools/shown_kavro_session.h"
#include "tools/shown_yorn_session.h"
#include "widgets/table/cut_deck.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/reaction_picker.h"
#include "widgets/table/result_banners.h"
#include "widgets/table/round_score_line.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/seat_voice_source.h"
#include "widgets/table/trump_prompt.h"
#include "yorn/widgets/bid_panel.h"
#include "yorn/widgets/kavro_prompt.h"
#include "yorn/widgets/yorn_result_banners.h"
#include "session/emotes.h"
#include "session/stickers.h"
#include "widgets/table/reaction_bubble_views.h"
#include "widgets/table/reactions.h"
#include "home/tutorial_screen.h"
#include "tutorial/tutorial_coach_copy.h"
#include "kavro/kavro_player_host.h"
#include "platform/key_value_store.h"
#include "tutorial/tutorial_kavro_session.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/action_directive.h"
#include "widgets/table/table_background.h"
#include "widgets/table/tutorial_coach.h"

namespace zolv::layout_check_test {
namespace {

// --- pieces -----------------------------------------------------------------

enum class PieceKind {
  body,     // something solid that may cover what lies under it (a card, a ring, a panel)
  text,     // what the player reads: it must stay uncovered
  control,  // what the player touches: uncovered and inside the window
};

struct Piece {
  std::string name;
  QRectF box;       // window coordinates
  PieceKind kind = PieceKind::body;
  std::string owner;  // pieces of one owner may overlap each other
  int z = 0;          // paint order: higher is drawn over lower
  // A prompt's cards and buttons (bid panel, trump prompt) may stand over
  // it: a hand that takes no taps while the prompt is up.
  bool underPrompt = false;
  // Cards of one pile (the hand, the trick) lie over each other by design:
  // a card's rank corner may lie over the card under it.
  std::string pile;
  // Under a dialog (the lesson's coach card over its dim) only what stays in
  // view beside it is checked: what the card talks about, the menu's button.
  bool keepInView = false;
  // A body no part of a prompt may cover: a trick card, what the player
  // decides on while a trump prompt is up.
  bool uncovered = false;
  // At the end of the match: the own seat and the cards left, which the
  // match banner may lie over (they take no part any more).
  bool spent = false;
  // A match banner's line, which may lie over what is spent.
  bool overSpent = false;
};

// Paint layers of a table screen, back to front.
constexpr int kTrickZ = 10;     // + the card's place in the paint order
constexpr int kScoreLineZ = 20;
constexpr int kSeatZ = 30;
constexpr int kHandZ = 40;      // + the card's index
constexpr int kCornerZ = 70;    // options corner, reaction trigger
constexpr int kPromptZ = 80;    // bid panel, trump prompts
constexpr int kOverlayZ = 90;   // cut overlay, banners: over the table, which stays in view
constexpr int kModalZ = 100;    // a dialog over a dim (the lesson's coach card)

// A little slack for anti-aliased edges and rounding to whole pixels.
constexpr double kSlack = 1.0;

QRectF toWindow(const QWidget* widget, const QRectF& local) {
  const QPointF offset = widget->mapTo(widget->window(), QPointF(0, 0));
  return local.translated(offset);
}

bool overlaps(const QRectF& a, const QRectF& b) {
  const QRectF common = a.intersected(b);
  return common.width() > kSlack && common.height() > kSlack;
}

std::string boxText(const QRectF& r) {
  std::ostringstream out;
  out << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
  return out.str();
}

class Pieces {
 public:
  // The piece added (to mark further until the next is added); none for an
  // empty box.
  Piece* add(std::string name, const QWidget* in, QRectF local, PieceKind kind, std::string owner, int z,
             bool underPrompt = false, std::string pile = {}, bool keepInView = false) {
    if (local.isEmpty()) return nullptr;
    pieces_.push_back(Piece{std::move(name), toWindow(in, local), kind, std::move(owner), z, underPrompt,
                            std::move(pile), keepInView});
    return &pieces_.back();
  }

  std::size_t count() const { return pieces_.size(); }
  // Marks the pieces from the `from`th on as spent at the end of the match.
  void markSpent(std::size_t from) {
    for (std::size_t i = from; i < pieces_.size(); ++i) pieces_[i].spent = true;
  }

  // Every visible button under `root` (owner: `owner`, or the button itself).
  void addButtons(const QWidget* root, const std::string& owner, int z, bool keepInView = false) {
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
      if (!button->isVisibleTo(root->window()) || button->width() <= 0) continue;
      const std::string label = button->accessibleName().isEmpty() ? button->text().toStdString()
                                                                   : button->accessibleName().toStdString();
      add("button \"" + label + "\"", button, QRectF(button->rect()), PieceKind::control,
          owner.empty() ? "button " + label : owner, z, false, {}, keepInView);
    }
  }

  // The faults, one line each.
  std::vector<std::string> faults(QSizeF window) const {
    std::vector<std::string> out;
    const QRectF frame = QRectF(QPointF(0, 0), window).adjusted(-kSlack, -kSlack, kSlack, kSlack);
    int modal = -1;
    for (const Piece& p : pieces_) modal = std::max(modal, p.z >= kModalZ ? p.z : -1);
    for (const Piece& p : pieces_) {
      if (!frame.contains(p.box)) out.push_back(p.name + " leaves the window " + boxText(p.box));
    }
    const auto hidden = [modal](const Piece& p) { return modal >= 0 && p.z < kModalZ && !p.keepInView; };
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      const Piece& a = pieces_[i];
      if (hidden(a)) continue;  // under a dialog's dim
      for (std::size_t j = 0; j < pieces_.size(); ++j) {
        const Piece& b = pieces_[j];
        if (i == j || a.owner == b.owner || hidden(b)) continue;
        const auto prompt = [](const Piece& p) { return p.z >= kPromptZ && p.z < kOverlayZ; };
        // A body may be covered, but for the trick by a prompt's panel (its
        // lines and cards are checked as they meet the trick's cards).
        if (a.kind == PieceKind::body && !(a.uncovered && prompt(b) && b.kind == PieceKind::body)) continue;
        if (!overlaps(a.box, b.box)) continue;
        // A prompt's cards and buttons may cover a hand that takes no taps;
        // its lines may not be written over it.
        const auto coversIdle = [&](const Piece& p) { return prompt(p) && p.kind != PieceKind::text; };
        if ((a.underPrompt && coversIdle(b)) || (b.underPrompt && coversIdle(a))) continue;
        // What is spent at the end of the match lies under its banner.
        if ((a.spent && b.overSpent) || (b.spent && a.overSpent)) continue;
        if (!a.pile.empty() && a.pile == b.pile && b.kind == PieceKind::body && b.z < a.z) continue;
        // A text under another piece is hidden; one over a card or a ring
        // muddles both. Either way the two were not meant to meet.
        const bool bothRead = b.kind != PieceKind::body;
        if (bothRead && j < i) continue;  // each pair of texts once
        out.push_back(a.name + " " + boxText(a.box) + (bothRead ? " overlaps " : b.z > a.z ? " lies under " : " lies over ") +
                      b.name + " " + boxText(b.box));
      }
    }
    return out;
  }

 private:
  std::vector<Piece> pieces_;
};

// A seat's name line as wide as its name is written (in the seat's box).
QRectF writtenName(const SeatAvatar& seat) {
  const SeatGeometry& g = seat.geometry();
  QFont font = seat.font();
  font.setPixelSize(static_cast<int>(std::round(g.nameSize)));
  font.setBold(true);
  const double textWidth = QFontMetricsF(font).horizontalAdvance(seatNameLine(seat.options()));
  const QRectF line = g.nameLine();
  const double w = std::min(line.width() + 8, textWidth);
  return QRectF(line.center().x() - w / 2, line.top(), w, line.height());
}

// A card's rank and suit index in its top-left corner.
QRectF rankCorner(const QRectF& card) { return QRectF(card.topLeft(), QSizeF(card.width() * 0.3, card.height() * 0.34)); }

// `spent`: the own seat at the end of the match, whose picture its banner may
// lie over; what the seat writes (its name, its bid or role mark, its marks)
// stays clear of the banner's lines.
void addSeat(Pieces& pieces, const SeatAvatar* seat, int seatNumber, bool spent = false) {
  if (seat == nullptr || !seat->isVisible()) return;
  const std::string owner = "seat " + std::to_string(seatNumber);
  const SeatGeometry& g = seat->geometry();
  const QRectF box = seat->boxRect();
  if (Piece* ring = pieces.add(owner + " ring", seat, g.portrait().translated(box.topLeft()), PieceKind::body, owner,
                               kSeatZ)) {
    ring->spent = spent;
  }
  pieces.add(owner + " name", seat, writtenName(*seat).translated(box.topLeft()), PieceKind::text, owner, kSeatZ);
  if (seat->options().showRoleMark) {
    pieces.add(owner + " chip", seat, g.roleMark(seat->options().roleAmount.has_value()).translated(box.topLeft()),
               PieceKind::text, owner, kSeatZ);
  }
  if (seatVoiceMark(seat->options()) != SeatVoiceMark::none) {
    pieces.add(owner + " voice mark", seat, g.voiceMark().translated(box.topLeft()), PieceKind::text, owner, kSeatZ);
  }
  // A computer player's robot badge, with its dark backing.
  if (seat->options().isBot) {
    pieces.add(owner + " bot badge", seat, g.botBadge().adjusted(-1.5, -1.5, 1.5, 1.5).translated(box.topLeft()),
               PieceKind::text, owner, kSeatZ);
  }
}

// `underPrompt`: the hand takes no taps while a prompt stands over it;
// `spent`: the match is over and its banner may lie over the cards left.
void addHand(Pieces& pieces, const InteractiveHand* hand, bool underPrompt = false, bool spent = false) {
  const std::vector<Card>& shown = hand->shownCards();
  const CardSize size = hand->cardSize();
  const QPointF sink(0, hand->disabledLook() * hand->disabledSink());
  for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
    const QRectF card(hand->cardTopLeft(i) + sink, size.toSize());
    const std::string name = "hand card " + std::to_string(i);
    const std::size_t from = pieces.count();
    pieces.add(name, hand, card, PieceKind::body, name, kHandZ + i, underPrompt, "hand");
    pieces.add(name + " rank", hand, rankCorner(card), PieceKind::text, name, kHandZ + i, underPrompt, "hand");
    if (spent) pieces.markSpent(from);
  }
}

// A card of the trick (`order`: its place in the paint order), which no
// prompt covers; `keepInView`: it stays in view beside a dialog too.
void addTrickCard(Pieces& pieces, int seat, const QWidget* in, const QRectF& card, int order, bool keepInView = false) {
  const std::string name = "trick card of seat " + std::to_string(seat);
  if (Piece* piece = pieces.add(name, in, card, PieceKind::body, name, kTrickZ + order, false, "trick", keepInView)) {
    piece->uncovered = true;
  }
  pieces.add(name + " rank", in, rankCorner(card), PieceKind::text, name, kTrickZ + order, false, "trick", keepInView);
}

// `overSpent`: the match banner, which may lie over what is spent.
void addBanner(Pieces& pieces, const ResultBanner* banner, const std::string& owner, bool overSpent = false) {
  if (banner == nullptr || !banner->isVisible()) return;
  // The wash fades into the table around the column: the seats stay in view.
  std::size_t line = 0;
  const std::vector<QRectF> boxes = banner->lineBoxes();
  for (const QRectF& box : boxes) {
    const BannerLine& shown = banner->column().lines.at(line);
    const std::string what = shown.kind == BannerLine::Kind::button
                                 ? " button \"" + (shown.text.isEmpty() ? std::string("Close") : shown.text.toStdString()) + "\""
                                 : " \"" + BannerColumn::shownText(shown).toStdString() + "\"";
    if (Piece* piece = pieces.add(owner + what, banner, box,
                                  shown.kind == BannerLine::Kind::button ? PieceKind::control : PieceKind::text, owner,
                                  kOverlayZ)) {
      piece->overSpent = overSpent;
    }
    ++line;
  }
  // A sweep's emblem as it shows, its glow included: read like a line.
  if (const std::optional<QRectF> emblem = banner->emblemBox()) {
    if (Piece* piece = pieces.add(owner + " emblem", banner, *emblem, PieceKind::text, owner, kOverlayZ)) {
      piece->overSpent = overSpent;
    }
  }
}

bool isShown(const QWidget* widget) { return widget != nullptr && widget->isVisible(); }

// The column of a banner as it stands, in the window's coordinates.
QRectF columnBox(const ResultBanner* banner) {
  QRectF column;
  for (const QRectF& box : banner->lineBoxes()) column |= toWindow(banner, box);
  return column;
}

// At the end of the match the own seat's role mark (`hasMark`: its bid, or
// the hakem's halo) gives way only to a match banner whose lines come within
// 4 px of it: where the banner does not reach it, it shows.
void addOwnMark(std::vector<std::string>& faults, const ResultBanner* banner, const SeatAvatar* seat, bool hasMark,
                const std::string& what) {
  if (!isShown(banner) || seat == nullptr || !seat->isVisible() || !hasMark) return;
  const QRectF mark = toWindow(seat, seat->geometry()
                                         .roleMark(seat->options().roleAmount.has_value())
                                         .translated(seat->boxRect().topLeft()));
  bool reached = false;
  for (const QRectF& line : banner->lineBoxes()) {
    reached = reached || toWindow(banner, line).intersects(mark.adjusted(-4, -4, 4, 4));
  }
  if (!reached && !seat->options().showRoleMark) {
    faults.push_back("the own seat's " + what + " " + boxText(mark) + " is hidden, though the match banner " +
                     boxText(columnBox(banner)) + " does not reach it");
  }
  if (reached && seat->options().showRoleMark) {
    faults.push_back("the own seat's " + what + " " + boxText(mark) + " shows under the match banner's lines");
  }
}

// How far a result banner's column may stand from the table's centre.
constexpr double kCentred = 3;

// A result banner stands centred over the table: the felt its screen is laid
// on, score line and hand included (`table`).
void addCentring(std::vector<std::string>& faults, const ResultBanner* banner, const QWidget* table,
                 const std::string& owner) {
  if (!isShown(banner) || table == nullptr) return;
  const QPointF column = columnBox(banner).center();
  const QPointF centre = toWindow(table, QRectF(table->rect())).center();
  if (std::abs(column.x() - centre.x()) > kCentred || std::abs(column.y() - centre.y()) > kCentred) {
    std::ostringstream out;
    out << owner << " stands at (" << column.x() << "," << column.y() << "), not on the table's centre (" << centre.x()
        << "," << centre.y() << ")";
    faults.push_back(out.str());
  }
}

// The score line's stacks and badge: what the player reads of the round.
void addScoreLine(Pieces& pieces, const RoundScoreLine* line) {
  if (line == nullptr || !line->isVisible()) return;
  const std::string owner = "score line";
  pieces.add(owner + " our stack", line, line->leftStackRect(), PieceKind::text, owner, kScoreLineZ);
  pieces.add(owner + " badge", line, line->badgeRect(), PieceKind::text, owner, kScoreLineZ);
  pieces.add(owner + " their stack", line, line->rightStackRect(), PieceKind::text, owner, kScoreLineZ);
}

// A banner or the cut panel shown smaller keeps its text readable (11 px,
// spaced captions 9 px) and its buttons 32 px high with 11 px labels, at
// every window size the table is laid out at.
void addReadability(std::vector<std::string>& faults, const ResultBanner* banner, const std::string& owner) {
  if (banner == nullptr || !banner->isVisible()) return;
  if (!banner->columnLegible()) {
    faults.push_back(owner + " is shown at " + std::to_string(banner->columnScale()) + " below its readable sizes");
    return;
  }
  for (const BannerLine& line : banner->shownColumn().lines) {
    const bool small = line.kind == BannerLine::Kind::text
                           ? line.style.size < (line.style.letterSpacing > 0 ? 9 : 11) - 1e-6
                           : line.kind == BannerLine::Kind::button &&
                                 (line.button.height.value_or(0) < 32 - 1e-6 || line.button.fontSize < 11 - 1e-6);
    if (small) faults.push_back(owner + " \"" + line.text.toStdString() + "\" is below its readable size");
  }
}

void addReadability(std::vector<std::string>& faults, const CutDeckOverlay* overlay) {
  if (overlay == nullptr || !overlay->isVisible()) return;
  // The hint, its smallest line, at 13 px.
  if (overlay->panelLayout().scale * 13 < 11 - 1e-6) {
    faults.push_back("cut overlay is shown at " + std::to_string(overlay->panelLayout().scale) +
                     " below its readable sizes");
  }
}

// A trump prompt shown smaller keeps its text at 11 px (its title 14 px)
// and its buttons 32 px high with 11 px labels; drawn alike all over below
// those sizes, it fails.
void addReadability(std::vector<std::string>& faults, const SuitSelectPrompt* prompt, const std::string& owner) {
  if (prompt == nullptr || !prompt->isVisible()) return;
  const SuitPromptLayout l = prompt->currentLayout();
  const auto below = [&](double size, double design, double floor) {
    return size < std::min(design, floor) - 1e-6;
  };
  const bool directive = prompt->options().directive.has_value();
  const bool defer = l.defer11.has_value();
  std::vector<std::string> small;
  if (below(l.titleSize, 18, SuitSelectPrompt::kMinTitle)) small.push_back("title");
  if (!directive && below(l.subtitleSize, 13, SuitSelectPrompt::kMinText)) small.push_back("subtitle");
  if (directive && below(l.directiveScale * 14, 14, SuitSelectPrompt::kMinText)) small.push_back("directive");
  if (defer && (below(l.defer11->height(), 44, SuitSelectPrompt::kMinButtonHeight) ||
                below(l.deferLabelSize, 16, SuitSelectPrompt::kMinText) ||
                below(l.deferWordSize, 11, SuitSelectPrompt::kMinText) ||
                below(l.dividerSize, 12, SuitSelectPrompt::kMinText))) {
    small.push_back("defer row");
  }
  for (const std::string& part : small) {
    faults.push_back(owner + " " + part + " is shown at " + std::to_string(prompt->panelForm().scale) +
                     (prompt->panelForm().uniform ? " (alike)" : "") + " below its readable size");
  }
  // Its suit cards are tapped like buttons: no narrower than a button is low.
  const double designed = GameLayout::of(prompt).tableCard().width;
  for (const QRectF& slot : l.slots) {
    if (below(slot.width(), designed, SuitSelectPrompt::kMinCardWidth)) {
      faults.push_back(owner + " suit cards are " + boxText(slot) + ", narrower than a tap's " +
                       std::to_string(static_cast<int>(SuitSelectPrompt::kMinCardWidth)) + " px");
      break;
    }
  }
}

// The bid panel shown smaller keeps its text at 11 px (its title 14 px) and
// its pills 32 px high with 11 px labels.
void addReadability(std::vector<std::string>& faults, const BidPanel* panel) {
  if (panel == nullptr || !panel->isVisible()) return;
  const BidPanelLayout l = panel->currentLayout();
  if (l.titleSize < kMinBidTitle - 1e-6 || l.subtitleSize < kMinBidText - 1e-6 ||
      l.pillFontSize < kMinBidText - 1e-6 || l.pass.height() < kMinBidPillHeight - 1e-6) {
    faults.push_back("bid panel is shown at " + std::to_string(panel->panelScale()) +
                     (panel->panelUniform() ? " (alike)" : "") + " below its readable sizes");
  }
}

void addSuitPrompt(Pieces& pieces, const SuitSelectPrompt* prompt, const std::string& owner) {
  if (prompt == nullptr || !prompt->isVisible()) return;
  const SuitPromptLayout layout = prompt->currentLayout();
  pieces.add(owner + " panel", prompt, layout.panel, PieceKind::body, owner, kPromptZ);
  pieces.add(owner + " title", prompt, layout.title, PieceKind::text, owner, kPromptZ + 1);
  pieces.add(owner + " subtitle", prompt, layout.subtitle, PieceKind::text, owner, kPromptZ + 1);
  int suit = 0;
  for (const QRectF& slot : layout.slots) {
    pieces.add(owner + " suit " + std::to_string(suit++), prompt, slot, PieceKind::control, owner, kPromptZ + 1);
  }
  if (layout.defer11) pieces.add(owner + " 11th", prompt, *layout.defer11, PieceKind::control, owner, kPromptZ + 1);
  if (layout.defer13) pieces.add(owner + " 13th", prompt, *layout.defer13, PieceKind::control, owner, kPromptZ + 1);
}

// A prompt entering from an asker (the six-player trump ask), at whatever
// size the table has: it set off 36 above the centre of the asking seat's
// picture (`asker`) towards the panel's centre at rest, and at moments
// through the entrance the panel is drawn where the entrance puts it (offset
// (asker point - centre)(1 - f), scale 0.45 + 0.55 f, opacity f) and the
// "trump?" chip in its 72 x 28 box centred on lerp(asker point, centre, e),
// grown 1 + 1.15 e, opaque until e = 0.55 and then fading.
void addEntrance(std::vector<std::string>& faults, const SuitSelectPrompt* prompt, const SeatAvatar* asker,
                 const std::string& owner) {
  if (!isShown(prompt) || !prompt->options().askerKey) return;
  if (asker == nullptr || !asker->isVisible()) {
    faults.push_back(owner + " has an asker but the asking seat is not shown");
    return;
  }
  SuitPromptMoment m = prompt->moment();
  if (!m.askerPoint || !m.panelCenter) {
    faults.push_back(owner + " does not enter from the asking seat: it was not measured");
    return;
  }
  const auto far = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) > 0.5; };
  const auto pointText = [](QPointF p) { return boxText(QRectF(p, QSizeF(0, 0))); };
  const QRectF portrait = toWindow(asker, asker->geometry().portrait().translated(asker->boxRect().topLeft()));
  const QPointF askerPoint = portrait.center() - QPointF(0, SuitSelectPrompt::kChipRise);
  const QPointF centre = toWindow(prompt, prompt->currentLayout().panel).center();
  const QPointF measuredAsker = toWindow(prompt, QRectF(*m.askerPoint, QSizeF(0, 0))).topLeft();
  const QPointF measuredCentre = toWindow(prompt, QRectF(*m.panelCenter, QSizeF(0, 0))).topLeft();
  if (far(measuredAsker, askerPoint)) {
    faults.push_back(owner + " sets off from " + pointText(measuredAsker) + ", not 36 above the asker's picture " +
                     pointText(askerPoint));
  }
  if (far(measuredCentre, centre)) {
    faults.push_back(owner + " enters towards " + pointText(measuredCentre) + ", not its panel's centre " +
                     pointText(centre));
  }
  const QPointF toAsker = *m.askerPoint - *m.panelCenter;
  for (const double enter : {0.0, 0.1, 0.3, 0.6, 0.9}) {
    m.enter = enter;
    const SuitPromptFrame fr = SuitSelectPrompt::frameAt(m);
    const double e = curves::easeOutCubic().valueForProgress(enter);
    const double f = curves::easeOut().valueForProgress(std::clamp((e - 0.2) / 0.8, 0.0, 1.0));
    const std::string at = owner + " entering (" + std::to_string(enter) + "): ";
    if (far(fr.offset, toAsker * (1 - f))) {
      faults.push_back(at + "its panel is moved " + pointText(fr.offset) + ", not " + pointText(toAsker * (1 - f)) +
                       " toward the asker");
    }
    if (std::abs(fr.scale - (0.45 + 0.55 * f)) > 1e-6 || std::abs(fr.opacity - f) > 1e-6) {
      faults.push_back(at + "its panel is drawn at " + std::to_string(fr.scale) + " and opacity " +
                       std::to_string(fr.opacity) + ", not " + std::to_string(0.45 + 0.55 * f) + " and " +
                       std::to_string(f));
    }
    const QPointF chip = *m.askerPoint + (*m.panelCenter - *m.askerPoint) * e;
    const double chipOpacity = e <= 0.55 ? 1.0 : std::clamp(1 - (e - 0.55) / 0.45, 0.0, 1.0);
    if (!fr.chipCenter || far(*fr.chipCenter, chip) || std::abs(fr.chipScale - (1 + 1.15 * e)) > 1e-6 ||
        std::abs(fr.chipOpacity - chipOpacity) > 1e-6) {
      faults.push_back(at + "its \"" + prompt->options().askerLabel.toStdString() + "\" chip is " +
                       (fr.chipCenter ? "at " + pointText(*fr.chipCenter) + " grown " + std::to_string(fr.chipScale)
                                      : std::string("not drawn")) +
                       ", not at " + pointText(chip) + " grown " + std::to_string(1 + 1.15 * e));
    }
  }
}

void addCutOverlay(Pieces& pieces, const CutDeckOverlay* overlay) {
  if (overlay == nullptr || !overlay->isVisible()) return;
  const CutDeckOverlay::PanelLayout& layout = overlay->panelLayout();
  const std::string owner = "cut overlay";
  pieces.add(owner + " title", overlay, layout.title, PieceKind::text, owner + " title", kOverlayZ);
  pieces.add(owner + " hint", overlay, layout.hint, PieceKind::text, owner + " hint", kOverlayZ);
  pieces.add(owner + " deck", overlay, overlay->deckRect(), PieceKind::control, owner + " deck", kOverlayZ);
  pieces.addButtons(overlay, owner + " buttons", kOverlayZ + 1);
}

// --- fixtures ---------------------------------------------------------------

Json fixture(const std::string& name) {
  QFile file(QString::fromUtf8(test_paths::sourceDir()) + "/app/tests/fixtures/table/" + QString::fromStdString(name));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read fixture " + name);
  return Json::parse(file.readAll().toStdString());
}

struct TableState {
  std::string name;
  bool yornGame = false;
  std::string payload;
  std::string event;         // empty: none
  double t = 0;              // ms into the event's beat
  std::vector<std::pair<std::string, Json>> viewChanges;  // keys of the view set anew
  // Other people at the table (their voice marks, the microphone), not
  // computer players; no restart.
  bool online = false;
  // The first snapshot comes before the screen is laid out and shown.
  bool resumed = false;
  // The payload gives the turn to the own seat (its prompt shows).
  bool ownTurn = false;
  // Window sizes the state is checked at besides every size: where its
  // trump prompt stacks its suit cards two over two.
  std::vector<QSize> moreSizes = {};
};

const std::vector<TableState>& tableStates() {
  static const std::vector<TableState> states = [] {
    std::vector<TableState> all{
      {"kavro cut", false, "cut.json", "", 0, {{"hakemSeat", 0}, {"turnSeat", 0}}},
      {"kavro cut waiting", false, "cut.json", "", 0, {}},
      {"kavro cut replay", false, "cut.json", "ev_deck_cut_seat2.json", 300, {}},
      {"kavro trump", false, "trump.json", "", 0, {{"hakemSeat", 0}, {"turnSeat", 0}}, false, false, true},
      {"kavro trump deferred", false, "playing.json", "", 0, {{"trumpSuit", nullptr}, {"deferredTrumpPosition", 13}}},
      {"kavro my turn", false, "playing.json", "", 0, {}},
      {"kavro other card", false, "other_card.json", "", 0, {}},
      {"kavro trick full", false, "trick_full.json", "", 0, {}},
      {"kavro trick won", false, "trick_full.json", "ev_trick_won.json", 300, {}},
      {"kavro sweep", false, "round_end.json", "ev_round_won_kot.json", 1200, {}},
      {"kavro round end", false, "round_end.json", "ev_round_won_kot.json", 1540, {}},
      {"kavro gkot", false, "round_end.json", "ev_round_won_gkot.json", 1200, {}},
      {"kavro gkot round end", false, "round_end.json", "ev_round_won_gkot.json", 1540, {}},
      {"kavro match end", false, "match_end.json", "", 0, {}},
      {"yorn cut", true, "yorn_cut.json", "", 0, {}},
      {"yorn cut waiting", true, "yorn_cut.json", "", 0, {{"turnSeat", 2}}},
      {"yorn bidding", true, "yorn_bidding.json", "", 0, {}},
      {"yorn my bid", true, "yorn_bid_mine.json", "", 0, {}},
      {"yorn trump ask", true, "yorn_trump_ask.json", "", 0, {}},
      {"yorn cut replay", true, "yorn_cut.json", "ev_deck_cut_seat2.json", 300, {{"turnSeat", 2}}},
      {"yorn my turn", true, "yorn_playing.json", "", 0, {}},
      {"yorn trick full", true, "yorn_trick_full.json", "", 0, {}},
      {"yorn trick won", true, "yorn_trick_full.json", "yorn_ev_trick_won.json", 300, {}},
      {"yorn hand won", true, "yorn_hand_end.json", "yorn_ev_hand_won.json", 1200, {}},
      {"yorn hand end", true, "yorn_hand_end.json", "", 0, {}},
      {"yorn match end", true, "yorn_match_end.json", "", 0, {}},
    };
    // A match ends as soon as a side is through: the hand keeps the cards
    // that were not played.
    const Json left = Json::array({Json{{"suit", "S"}, {"rank", 10}}, Json{{"suit", "H"}, {"rank", 9}},
                                   Json{{"suit", "C"}, {"rank", 4}}});
    all.push_back({"kavro match end cards left", false, "match_end.json", "", 0, {{"ownHand", left}}});
    all.push_back({"yorn match end cards left", true, "yorn_match_end.json", "", 0, {{"ownHand", left}}});
    const std::vector<TableState> shown = all;
    for (TableState state : shown) {
      for (const char* name : {"kavro cut", "kavro cut waiting", "yorn cut waiting", "kavro trump", "kavro my turn", "kavro round end", "kavro match end",
                               "kavro match end cards left", "yorn cut", "yorn my bid", "yorn bidding",
                               "yorn trump ask", "yorn my turn", "yorn hand end", "yorn match end",
                               "yorn match end cards left"}) {
        if (state.name != name) continue;
        state.name += " online";
        state.online = true;
        all.push_back(state);
      }
    }
    for (TableState state : shown) {
      for (const char* name : {"kavro cut", "kavro trump", "kavro match end", "yorn my bid", "yorn trump ask",
                               "yorn match end"}) {
        if (state.name != name) continue;
        state.name += " resumed";
        state.resumed = true;
        all.push_back(state);
      }
    }
    // The six-player trump ask over a fuller trick: three cards on the other
    // side of the table than the fixture's (the own card down the middle),
    // and five, every seat's but the asker's. Each plain, online and resumed.
    {
      const auto play = [](int seat, const char* suit, int rank) {
        return Json{{"seat", seat}, {"card", Json{{"suit", suit}, {"rank", rank}}}};
      };
      const auto hand = [](std::initializer_list<std::pair<const char*, int>> cards) {
        Json out = Json::array();
        for (const auto& [suit, rank] : cards) out.push_back(Json{{"suit", suit}, {"rank", rank}});
        return out;
      };
      const Json threeLeft{{"leadSeat", 4}, {"plays", Json::array({play(4, "D", 9), play(5, "D", 13), play(0, "D", 7)})}};
      const Json five{{"leadSeat", 0},
                      {"plays", Json::array({play(0, "D", 12), play(1, "D", 9), play(2, "D", 13), play(3, "D", 8),
                                             play(4, "D", 10)})}};
      const std::vector<std::pair<std::string, std::vector<std::pair<std::string, Json>>>> asks{
          {"yorn trump ask three cards",
           {{"currentTrick", threeLeft},
            {"pendingKavroSeat", 1},
            {"ownHand", hand({{"S", 14}, {"S", 9}, {"H", 13}, {"H", 10}, {"D", 12}, {"C", 11}, {"C", 6}})}}},
          {"yorn trump ask five cards",
           {{"currentTrick", five},
            {"pendingKavroSeat", 5},
            {"ownHand", hand({{"S", 14}, {"S", 9}, {"H", 13}, {"H", 10}, {"D", 7}, {"C", 11}, {"C", 6}})}}},
      };
      // The first ask of a hand: the bidder (the own seat) has led, and the
      // next seat holds none of the suit. The led card is what the bidder
      // names the trump by, and so is the four-player hakem's first card.
      const Json ledByMe{{"leadSeat", 0}, {"plays", Json::array({play(0, "D", 12)})}};
      std::vector<TableState> led{
          {"yorn trump ask led card",
           true,
           "yorn_trump_ask.json",
           "",
           0,
           {{"currentTrick", ledByMe},
            {"pendingKavroSeat", 1},
            {"ownHand", hand({{"S", 14}, {"S", 9}, {"H", 13}, {"H", 10}, {"D", 7}, {"C", 11}, {"C", 6}})}}},
          {"kavro trump led card",
           false,
           "trump.json",
           "",
           0,
           {{"hakemSeat", 0}, {"turnSeat", 0}, {"currentTrick", ledByMe}},
           false,
           false,
           true},
      };
      // Where their prompts stand two over two (elsewhere in a row of four).
      led[0].moreSizes = {QSize(700, 640)};
      led[1].moreSizes = {QSize(550, 640)};
      for (const auto& [name, changes] : asks) led.push_back(TableState{name, true, "yorn_trump_ask.json", "", 0, changes});
      for (const TableState& state : led) {
        all.push_back(state);
        TableState online = state;
        online.name += " online";
        online.online = true;
        all.push_back(online);
        TableState resumed = state;
        resumed.name += " resumed";
        resumed.resumed = true;
        all.push_back(resumed);
      }
    }
    return all;
  }();
  return states;
}

std::vector<QSize> windowSizes() {
  // Under QT_SCALE_FACTOR=2 only the size the density is checked at.
  if (qGuiApp->devicePixelRatio() > 1.5) return {QSize(1280, 800)};
  return {QSize(1920, 1080), QSize(1366, 768), QSize(1280, 800), QSize(1280, 720),
          QSize(1024, 768),  QSize(800, 640),  QSize(360, 640)};
}

// Every size and the state's own.
std::vector<QSize> windowSizes(const TableState& state) {
  std::vector<QSize> sizes = windowSizes();
  if (qGuiApp->devicePixelRatio() <= 1.5) sizes.insert(sizes.end(), state.moreSizes.begin(), state.moreSizes.end());
  return sizes;
}

BeatDuration msToBeat(double ms) {
  return std::chrono::duration_cast<BeatDuration>(std::chrono::duration<double, std::milli>(ms));
}

std::vector<PlayerInfo> roster(int count, int mySeat, bool people = false) {
  // Long names, as players choose them: the seats show their first letters.
  const char* names[] = {"You", "Alexandrina", "Bartholomew", "Constantine", "Dee", "Evangeline"};
  std::vector<PlayerInfo> players;
  for (int seat = 0; seat < count; ++seat) {
    players.push_back(PlayerInfo{seat, seat == mySeat ? "You" : names[seat], seat != mySeat && !people, std::nullopt});
  }
  return players;
}

// An online table's voice chat, on, with nobody speaking.
class QuietVoice final : public SeatVoiceSource {
 public:
  bool isSpeaking(const QString&) const override { return false; }
  bool isLocallyMuted(const QString&) const override { return false; }
  bool enabled() const override { return true; }
  void setEnabled(bool) override {}
  void toggleParticipantMute(const QString&) override {}
};

// Online the microphone stands on the trigger: a stand-in of the real
// button's size, shown as the real one shows itself once others sit.
QWidget* microphone() {
  auto* button = new QWidget;
  button->setObjectName(QStringLiteral("microphone"));
  button->setFixedSize(52, 52);
  return button;
}

void showMicrophone(QWidget& screen) {
  auto* picker = screen.findChild<ReactionPicker*>();
  if (picker == nullptr) return;
  if (auto* button = picker->findChild<QWidget*>(QStringLiteral("microphone"))) {
    button->show();
    button->updateGeometry();
    QCoreApplication::processEvents();
  }
}

// What showing a payload on each game's screen takes.
template <class Screen>
struct ShownGame;
template <>
struct ShownGame<PlayerGameScreen> {
  using Session = tools::ShownKavroSession;
  using Port = KavroSessionPlayerPort;
  using Inputs = PlayerGameScreenInputs;
  using View = PlayerView;
  static constexpr int kSeats = 4;
};
template <>
struct ShownGame<YornPlayerGameScreen> {
  using Session = tools::ShownYornSession;
  using Port = YornSessionPlayerPort;
  using Inputs = YornPlayerGameScreenInputs;
  using View = yorn::PlayerView;
  static constexpr int kSeats = 6;
};

class LayoutCheck : public testing_support::RealEngineTest {
 protected:
  MatchViewPayload payloadOf(const TableState& state) {
    Json json = fixture(state.payload);
    for (const auto& [key, value] : state.viewChanges) json["view"][key] = value;
    if (state.ownTurn) {
      json["turn"] = Json{{"turnId", json["stateVersion"]}, {"seat", json["view"]["seat"]}, {"phase", "awaiting_move"},
                          {"expiresAt", 0}, {"durationMs", 0}};
    }
    return MatchViewPayload::fromJson(json);
  }

  // Shows `payload` (then `event`) on the real screen of its game at `size`,
  // with the inputs `setUp` adds, lets the beat run `t` ms and hands the
  // screen and the own seat to `look`.
  template <class Screen, class SetUp, class Look>
  std::vector<std::string> onScreen(const MatchViewPayload& payload, const std::optional<Json>& event, QSize size,
                                    double t, SetUp setUp, Look look) {
    using Game = ShownGame<Screen>;
    const int me = Game::View::fromJson(payload.view).seat;
    typename Game::Session session(me, roster(Game::kSeats, me, online_));
    session.show(payload, event);
    typename Game::Inputs inputs;
    inputs.port = std::make_unique<typename Game::Port>(session);
    inputs.scheduler = &scheduler_;
    inputs.frames = &frames_;
    if constexpr (requires { inputs.reportHand; }) inputs.reportHand = [](const YornHandReport&) {};
    QuietVoice voice;
    if (online_) {
      for (int seat = 0; seat < Game::kSeats; ++seat) inputs.seatUserIds[seat] = "user-" + std::to_string(seat);
      inputs.voice = &voice;
      inputs.makeVoiceButton = microphone;
      inputs.mode = QStringLiteral("online");
    }
    setUp(inputs);
    Screen screen(std::move(inputs));
    if (resumed_ && screen.start()) return {"the screen did not start"};
    screen.resize(size);
    screen.show();
    if (!resumed_ && screen.start()) return {"the screen did not start"};
    if (online_) showMicrophone(screen);
    settle(t);
    if (const QString dir = qEnvironmentVariable("ZOLV_LAYOUT_SHOTS"); !dir.isEmpty() && !shotName_.empty()) {
      QString name = QString::fromStdString(shotName_).replace(' ', '-');
      screen.grab().save(dir + "/" + name + "-" + QString::number(size.width()) + "x" + QString::number(size.height()) +
                         ".png");
    }
    return look(screen, me);
  }

  // With ZOLV_LAYOUT_SHOTS=DIR, a prompt entering from an asker is also
  // saved at moments of its entrance, as DIR/<state>-enter-<E>-<W>x<H>.png.
  void saveEntrance(QWidget& screen, SuitSelectPrompt* prompt, QSize size) const {
    const QString dir = qEnvironmentVariable("ZOLV_LAYOUT_SHOTS");
    if (dir.isEmpty() || shotName_.empty() || !isShown(prompt) || !prompt->options().askerKey) return;
    for (const double enter : {0.04, 0.12, 0.25, 0.45}) {
      tools::pictureEntrance(screen, *prompt, enter)
          .save(dir + "/" + QString::fromStdString(shotName_).replace(' ', '-') + "-enter-" + QString::number(enter) +
                "-" + QString::number(size.width()) + "x" + QString::number(size.height()) + ".png");
    }
  }

  // Lays the state out at `size` and collects its pieces.
  std::vector<std::string> check(const TableState& state, QSize size) {
    const MatchViewPayload payload = payloadOf(state);
    std::optional<Json> event;
    if (!state.event.empty()) event = fixture(state.event);
    online_ = state.online;
    resumed_ = state.resumed;
    shotName_ = state.name;
    const auto offline = [online = state.online](auto& inputs) {
      if (!online) inputs.onRestart = [] {};
    };
    if (state.yornGame) {
      const auto look = [&](YornPlayerGameScreen& screen, int me) {
        Pieces pieces;
        const bool over = isShown(screen.matchOverBanner());
        for (YornSeatPos pos : kYornSeatPositions) {
          const int seat = yornSeatAt(pos, me);
          addSeat(pieces, screen.tableArea()->seatWidget(seat), seat, over && seat == me);
        }
        // The trick's cards in play order: later cards lie on top.
        int order = 0;
        const yorn::PlayerView shown = yorn::PlayerView::fromJson(screen.presentedState().payload()->view);
        for (const TrickPlay& play : shown.currentTrick.plays) {
          const int seat = play.seat;
          const QWidget* slot = screen.tableArea()->slotWidget(seat);
          if (slot == nullptr) continue;
          if (!screen.tableArea()->slotCard(seat)) continue;
          addTrickCard(pieces, seat, slot, QRectF(slot->rect()), order++);
        }
        // While the own trump pick holds the play, the hand takes no taps:
        // the prompt may stand over its upper part, its lines not.
        const auto* hand = static_cast<const InteractiveHand*>(screen.handWidget());
        const bool handIdle = !hand->inputs().enabled;
        addHand(pieces, hand, handIdle && screen.kavroPrompt() != nullptr && screen.kavroPrompt()->isVisible(), over);
        if (const BidPanel* panel = screen.bidPanel(); panel != nullptr && panel->isVisible()) {
          const BidPanelLayout layout = panel->currentLayout();
          pieces.add("bid panel", panel, layout.panel, PieceKind::body, "bid panel", kPromptZ);
          pieces.add("bid panel title", panel, layout.title, PieceKind::text, "bid panel", kPromptZ);
          pieces.addButtons(panel, "bid panel", kPromptZ + 1);
        }
        addSuitPrompt(pieces, screen.kavroPrompt(), "trump prompt");
        if (isShown(screen.kavroPrompt())) promptForms_.insert(screen.kavroPrompt()->panelForm().stacked);
        addCutOverlay(pieces, screen.cutOverlay());
        addBanner(pieces, screen.handOverBanner(), "hand banner");
        addBanner(pieces, screen.matchOverBanner(), "match banner", true);
        addCorners(pieces, screen);
        addScoreLine(pieces, screen.scoreLine());
        std::vector<std::string> faults = pieces.faults(QSizeF(size));
        addCentring(faults, screen.matchOverBanner(), &screen, "match banner");
        addReadability(faults, screen.cutOverlay());
        addReadability(faults, screen.handOverBanner(), "hand banner");
        addReadability(faults, screen.matchOverBanner(), "match banner");
        addReadability(faults, screen.kavroPrompt(), "trump prompt");
        addReadability(faults, screen.bidPanel());
        const SeatAvatar* own = screen.tableArea()->seatWidget(me);
        addOwnMark(faults, screen.matchOverBanner(), own, own != nullptr && own->options().roleAmount.has_value(),
                   "bid");
        const SeatAvatar* asker =
            shown.pendingKavroSeat ? screen.tableArea()->seatWidget(*shown.pendingKavroSeat) : nullptr;
        addEntrance(faults, screen.kavroPrompt(), asker, "trump prompt");
        saveEntrance(screen, screen.kavroPrompt(), size);
        return faults;
      };
      return onScreen<YornPlayerGameScreen>(payload, event, size, state.t, offline, look);
    }
    return onScreen<PlayerGameScreen>(payload, event, size, state.t, offline, [&](PlayerGameScreen& screen, int me) {
      Pieces pieces;
      const KavroTableArea* area = screen.tableView()->tableArea();
      const bool over = isShown(screen.matchOverBanner());
      for (int seat = 0; seat < 4; ++seat) addSeat(pieces, area->seatWidget(seat), seat, over && seat == (me & 3));
      const std::map<int, FeltCard> felt = kavroFeltCards(area->inputs());
      int order = 0;
      for (const TrickPlay& play : area->inputs().view.currentTrick.plays) {
        if (!felt.count(play.seat)) continue;
        const QRectF card = area->slotRect(play.seat);
        addTrickCard(pieces, play.seat, area, card, order++);
      }
      // While the own trump pick holds the play, the hand takes no taps.
      const InteractiveHand* hand = screen.tableView()->hand();
      addHand(pieces, hand, !hand->inputs().enabled && isShown(screen.trumpPrompt()), over);
      addSuitPrompt(pieces, screen.trumpPrompt(), "trump prompt");
      if (isShown(screen.trumpPrompt())) promptForms_.insert(screen.trumpPrompt()->panelForm().stacked);
      addCutOverlay(pieces, screen.cutOverlay());
      addBanner(pieces, screen.roundOverBanner(), "round banner");
      addBanner(pieces, screen.matchOverBanner(), "match banner", true);
      addCorners(pieces, screen);
      addScoreLine(pieces, screen.tableView()->scoreLine());
      std::vector<std::string> faults = pieces.faults(QSizeF(size));
      addCentring(faults, screen.matchOverBanner(), screen.tableView(), "match banner");
      addReadability(faults, screen.cutOverlay());
      addReadability(faults, screen.roundOverBanner(), "round banner");
      addReadability(faults, screen.matchOverBanner(), "match banner");
      addReadability(faults, screen.trumpPrompt(), "trump prompt");
      addOwnMark(faults, screen.matchOverBanner(), area->seatWidget(me & 3), area->inputs().view.hakemSeat == (me & 3),
                 "halo");
      return faults;
    });
  }

  // The options corner, the reaction picker's trigger and, online, the
  // microphone on it.
  static void addCorners(Pieces& pieces, const QWidget& screen, bool keepInView = false) {
    for (const GameOptionsCorner* corner : screen.findChildren<GameOptionsCorner*>()) {
      if (corner->isVisibleTo(&screen)) pieces.addButtons(corner, "options corner", kCornerZ, keepInView);
    }
    for (const ReactionPicker* picker : screen.findChildren<ReactionPicker*>()) {
      if (!picker->isVisibleTo(&screen)) continue;
      pieces.addButtons(picker, "reaction picker", kCornerZ, keepInView);
      if (const auto* button = picker->findChild<QWidget*>(QStringLiteral("microphone"));
          button != nullptr && button->isVisibleTo(&screen)) {
        pieces.add("microphone", button, QRectF(button->rect()), PieceKind::control, "reaction picker", kCornerZ,
                   false, {}, keepInView);
      }
    }
  }

  // Every control of the open reaction tray is what a click anywhere on it
  // reaches: nothing beside the tray (the menu's button) stands over it.
  static std::vector<std::string> trayFaults(QWidget& screen) {
    auto* picker = screen.findChild<ReactionPicker*>();
    if (picker == nullptr || !picker->isVisibleTo(&screen)) return {"no reaction picker"};
    // The stand-in microphone shows itself as the real one does once others sit.
    if (auto* microphone = picker->findChild<QWidget*>(QStringLiteral("microphone"))) {
      microphone->show();
      microphone->updateGeometry();
      QCoreApplication::processEvents();
      if (microphone->geometry().isEmpty()) return {"the microphone is not laid out"};
    }
    picker->setOpen(true);
    QCoreApplication::processEvents();
    // A frame laid out again keeps the open tray on top.
    screen.resize(screen.size() + QSize(0, 1));
    screen.resize(screen.size() - QSize(0, 1));
    QCoreApplication::processEvents();
    std::vector<std::string> faults;
    int cells = 0;
    for (QAbstractButton* button : picker->findChildren<QAbstractButton*>()) {
      if (!button->isVisibleTo(&screen) || button->width() <= 0) continue;
      ++cells;
      const QRect inner = button->rect().adjusted(4, 4, -4, -4);
      for (const QPoint at : {inner.center(), inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
        QWidget* reached = screen.childAt(button->mapTo(&screen, at));
        if (reached != button && !button->isAncestorOf(reached)) {
          faults.push_back("tray button \"" + button->accessibleName().toStdString() + "\" is under " +
                           (reached != nullptr ? reached->metaObject()->className() : "nothing"));
          break;
        }
      }
    }
    if (cells < 11) faults.push_back("the open tray shows " + std::to_string(cells) + " controls");
    // Nor does the open tray stand over the menu's button.
    if (const GameOptionsCorner* corner = screen.findChild<GameOptionsCorner*>()) {
      QRect tray;
      for (QAbstractButton* button : picker->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&screen) && button->width() > 0 && button->accessibleName() != "Close reactions") {
          tray |= QRect(button->mapTo(&screen, QPoint(0, 0)), button->size());
        }
      }
      const QRect menu(corner->mapTo(&screen, QPoint(0, 0)), corner->size());
      if (overlaps(QRectF(tray), QRectF(menu))) {
        faults.push_back("the open tray " + boxText(QRectF(tray)) + " covers the menu's button " + boxText(QRectF(menu)));
      }
    }
    picker->setOpen(false);
    return faults;
  }

  // A click on the reaction button, delivered to whatever stands there as
  // the mouse does, opens the tray; every control of the tray is what a
  // click on it reaches, and a click on an emote there shows it on the own
  // seat. With `cut`, the table shows a cut (the own, another's awaited or
  // replayed) while this happens. With ZOLV_LAYOUT_SHOTS=DIR the open tray
  // is saved as DIR/<shot>-tray-<W>x<H>.png.
  static std::vector<std::string> triggerFaults(TableScreenFrame& screen, int me, bool cut, const std::string& shot) {
    if (cut && (screen.cutOverlay() == nullptr || !screen.cutOverlay()->isVisible())) return {"no cut is shown"};
    ReactionPicker* picker = screen.reactionPicker();
    if (picker == nullptr || !picker->isVisibleTo(&screen)) return {"no reaction picker"};
    const auto click = [&screen](const QWidget* on) -> QWidget* {
      const QPoint at = on->mapTo(&screen, on->rect().center());
      QWidget* target = screen.childAt(at);
      if (target == nullptr) return nullptr;
      QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&screen, at));
      QCoreApplication::processEvents();
      return target;
    };
    const auto named = [picker, &screen](const QString& name) -> QAbstractButton* {
      for (QAbstractButton* button : picker->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == name && button->isVisibleTo(&screen)) return button;
      }
      return nullptr;
    };
    QAbstractButton* trigger = named(QStringLiteral("Send a reaction"));
    if (trigger == nullptr) return {"no reaction button"};
    const QWidget* reached = click(trigger);
    if (!picker->isOpen()) {
      return {std::string("a click on the reaction button reached ") +
              (reached != nullptr ? reached->metaObject()->className() : "nothing")};
    }
    if (const QString dir = qEnvironmentVariable("ZOLV_LAYOUT_SHOTS"); !dir.isEmpty() && !shot.empty()) {
      screen.grab().save(dir + "/" + QString::fromStdString(shot).replace(' ', '-') + "-tray-" +
                         QString::number(screen.width()) + "x" + QString::number(screen.height()) + ".png");
    }
    std::vector<std::string> faults;
    for (QAbstractButton* button : picker->findChildren<QAbstractButton*>()) {
      if (!button->isVisibleTo(&screen) || button->width() <= 0) continue;
      const QWidget* at = screen.childAt(button->mapTo(&screen, button->rect().center()));
      if (at != button && !button->isAncestorOf(at)) {
        faults.push_back("tray button \"" + button->accessibleName().toStdString() + "\" is under " +
                         (at != nullptr ? at->metaObject()->className() : "nothing"));
      }
    }
    const EmoteDef& first = emotes().front();
    QAbstractButton* emote = named(first.label);
    if (emote == nullptr) return {"the open tray shows no \"" + first.label.toStdString() + "\""};
    reached = click(emote);
    if (!screen.reactions().emotes().count(me)) {
      faults.push_back(std::string("a click on an emote reached ") +
                       (reached != nullptr ? reached->metaObject()->className() : "nothing"));
    }
    if (picker->isOpen()) faults.push_back("the tray stays open after a pick");
    return faults;
  }

  std::vector<std::string> checkTrigger(const TableState& state, QSize size) {
    const MatchViewPayload payload = payloadOf(state);
    std::optional<Json> event;
    if (!state.event.empty()) event = fixture(state.event);
    online_ = state.online;
    resumed_ = state.resumed;
    shotName_.clear();
    const bool cut = state.name.find(" cut") != std::string::npos;
    const auto offline = [online = state.online](auto& inputs) {
      if (!online) inputs.onRestart = [] {};
    };
    const std::string shot = state.name;
    const auto look = [cut, shot](auto& screen, int me) { return triggerFaults(screen, me, cut, shot); };
    if (state.yornGame) return onScreen<YornPlayerGameScreen>(payload, event, size, state.t, offline, look);
    return onScreen<PlayerGameScreen>(payload, event, size, state.t, offline, look);
  }

  std::vector<std::string> checkTray(const TableState& state, QSize size) {
    const MatchViewPayload payload = payloadOf(state);
    online_ = true;
    resumed_ = false;
    shotName_.clear();
    const auto online = [](auto&) {};
    const auto look = [](auto& screen, int) { return trayFaults(screen); };
    if (state.yornGame) return onScreen<YornPlayerGameScreen>(payload, std::nullopt, size, 0, online, look);
    return onScreen<PlayerGameScreen>(payload, std::nullopt, size, 0, online, look);
  }

  // A click at the middle of each other seat, delivered to whatever stands
  // there as the mouse does, reports that seat's tap.
  template <typename Screen>
  static std::vector<std::string> seatTapFaults(Screen& screen, const std::vector<int>& tapped,
                                                const std::vector<const SeatAvatar*>& others) {
    std::vector<std::string> faults;
    std::size_t expected = 0;
    for (const SeatAvatar* avatar : others) {
      const QPoint at = avatar->mapTo(&screen, avatar->boxRect().center().toPoint());
      QWidget* target = screen.childAt(at);
      if (target == nullptr) {
        faults.push_back("nothing under a seat");
        continue;
      }
      QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&screen, at));
      ++expected;
      if (tapped.size() != expected) {
        faults.push_back(std::string("a click on a seat reached ") + target->metaObject()->className());
        expected = tapped.size();
      }
    }
    return faults;
  }

  std::vector<std::string> checkSeatTaps(const TableState& state, QSize size) {
    const MatchViewPayload payload = payloadOf(state);
    online_ = false;
    resumed_ = false;
    shotName_.clear();
    std::vector<int> tapped;
    const auto taps = [&tapped](auto& inputs) {
      inputs.onSeatTap = [&tapped](int seat) { tapped.push_back(seat); };
    };
    if (state.yornGame) {
      const auto look = [&](YornPlayerGameScreen& screen, int me) {
        std::vector<const SeatAvatar*> others;
        for (int seat = 0; seat < 6; ++seat) {
          if (seat != me) others.push_back(screen.tableArea()->seatWidget(seat));
        }
        return seatTapFaults(screen, tapped, others);
      };
      return onScreen<YornPlayerGameScreen>(payload, std::nullopt, size, 0, taps, look);
    }
    return onScreen<PlayerGameScreen>(payload, std::nullopt, size, 0, taps, [&](PlayerGameScreen& screen, int me) {
      std::vector<const SeatAvatar*> others;
      for (int seat = 0; seat < 4; ++seat) {
        if (seat != me) others.push_back(screen.tableView()->tableArea()->seatWidget(seat));
      }
      return seatTapFaults(screen, tapped, others);
    });
  }

  // The entrances settle, then the beat runs `t` ms.
  void settle(double t) {
    QCoreApplication::processEvents();
    frames_.advanceInFrames(1000);
    scheduler_.advance(msToBeat(t));
    frames_.advance(0);
    QCoreApplication::processEvents();
    frames_.advance(0);
  }

  ManualBeatScheduler scheduler_;
  FrameClock frames_{FrameClock::Mode::manual};
  // The forms (stacked or not) the trump prompt was seen in by `check`.
  std::set<bool> promptForms_;
  bool online_ = false;
  bool resumed_ = false;
  std::string shotName_;  // the state a picture is saved of (none: no picture)
};

// One fault of a state at a window size fails the check.
void report(const std::string& state, const std::string& where, const std::string& fault) {
  ADD_FAILURE() << state << " at " << where << ": " << fault;
}

TEST_F(LayoutCheck, EveryTableStateAtEveryWindowSize) {
  for (const TableState& state : tableStates()) {
    promptForms_.clear();
    for (const QSize& size : windowSizes(state)) {
      const std::vector<std::string> faults = check(state, size);
      const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height());
      for (const std::string& fault : faults) report(state.name, where, fault);
    }
    // The states with one led card see each game's trump prompt in both its
    // forms, a row of four and two over two, the card in view under both.
    if (state.name.find("led card") != std::string::npos && qGuiApp->devicePixelRatio() <= 1.5) {
      EXPECT_EQ(promptForms_, (std::set<bool>{false, true})) << state.name << " shows its prompt in one form only";
    }
  }
}

// The lesson's table in the steps where it asks for a move (its directive
// pill over the hand) and where its coach card talks about the trick on the
// felt: the pill covers none of the table's pieces, and the card leaves the
// trick's cards in view.
class LayoutCheckLesson : public LayoutCheck {
 protected:
  // The lesson reads its preferences from a store of its own and runs on a
  // clock the test steps.
  void SetUp() override {
    LayoutCheck::SetUp();
    mode_ = FrameClock::shared()->mode();
    FrameClock::shared()->setMode(FrameClock::Mode::manual);
  }
  void TearDown() override {
    FrameClock::shared()->setMode(mode_);
    LayoutCheck::TearDown();
  }

  MemoryKeyValueStore store_;
  ScopedKeyValueStore scoped_{&store_};
  TableBackgroundPreference background_;
  UserAvatarPreference avatar_;
  FrameClock::Mode mode_ = FrameClock::Mode::manual;

  // Plays the lesson on to `target` as the player would.
  bool driveTo(TutorialScreen& lesson, TutorialBeat target) {
    using B = TutorialBeat;
    for (int step = 0; step < 400; ++step) {
      TutorialKavroSession* session = lesson.session();
      if (session == nullptr) return false;
      const B beat = session->beat();
      if (beat == target) {
        settleTable();
        return session->beat() == target;
      }
      switch (beat) {
        case B::awaitTrump: session->act(DeclareTrumpAction{Suit::h}); break;
        case B::awaitPlay1: session->act(PlayCardAction{Card{Suit::s, 14}}); break;
        case B::awaitPlay2: session->act(PlayCardAction{Card{Suit::s, 13}}); break;
        case B::awaitPlay3: session->act(PlayCardAction{Card{Suit::h, 9}}); break;
        case B::awaitFinalCut: session->act(CutDeckAction{20}); break;
        case B::awaitPresentation: settleTable(); break;
        default: lesson.onCoachContinue(); break;
      }
      QCoreApplication::processEvents();
    }
    return false;
  }

  void settleTable() {
    for (int i = 0; i < 8; ++i) {
      scheduler_.advance(msToBeat(500));
      FrameClock::shared()->advance(500);
      QCoreApplication::processEvents();
    }
  }

  std::vector<std::string> checkLesson(TutorialScreen& lesson) {
    Pieces pieces;
    const auto* screen = lesson.host()->findChild<PlayerGameScreen*>();
    if (screen == nullptr) return {"no table in the lesson"};
    const KavroTableArea* area = screen->tableView()->tableArea();
    const int me = area->inputs().mySeat;
    const bool coach = lesson.coach() != nullptr && lesson.coach()->isVisible();
    (void)me;
    for (int seat = 0; seat < 4; ++seat) addSeat(pieces, area->seatWidget(seat), seat);
    const std::map<int, FeltCard> felt = kavroFeltCards(area->inputs());
    int order = 0;
    for (const TrickPlay& play : area->inputs().view.currentTrick.plays) {
      if (!felt.count(play.seat)) continue;
      const QRectF card = area->slotRect(play.seat);
      // Under the coach card the trick it talks about stays in view.
      addTrickCard(pieces, play.seat, area, card, order++, true);
    }
    addHand(pieces, screen->tableView()->hand());
    if (const auto* directive = screen->tableView()->hand()->findChild<ActionDirective*>();
        directive != nullptr && directive->isVisible()) {
      pieces.add("directive \"" + directive->text().toStdString() + "\"", directive, directive->boxRect(),
                 PieceKind::text, "directive", kPromptZ);
    }
    addSuitPrompt(pieces, screen->trumpPrompt(), "trump prompt");
    // The menu's button stays in view beside a coach card: the lesson can be
    // left at any step.
    addCorners(pieces, *screen, true);
    std::vector<std::string> faults;
    if (coach) {
      const QWidget* panel = lesson.coach()->panel();
      pieces.add("coach card", panel, QRectF(panel->rect()), PieceKind::body, "coach", kModalZ + 1);
      pieces.addButtons(panel, "coach", kModalZ + 2);
      // Beside the card the menu's button takes its click.
      if (const GameOptionsCorner* corner = screen->optionsCorner()) {
        const QPoint at = corner->mapTo(&lesson, corner->rect().center());
        const QWidget* reached = lesson.childAt(at);
        if (reached == nullptr || (reached != corner && !corner->isAncestorOf(reached))) {
          faults.push_back(std::string("a click on the menu's button reaches ") +
                           (reached != nullptr ? reached->metaObject()->className() : "nothing"));
        }
      }
    }
    for (std::string& fault : pieces.faults(QSizeF(lesson.size()))) faults.push_back(std::move(fault));
    addReadability(faults, screen->trumpPrompt(), "trump prompt");
    return faults;
  }
};

TEST_F(LayoutCheckLesson, TheDirectiveAndTheCoachCardLeaveTheTableInView) {
  std::vector<QSize> sizes{QSize(1280, 800), QSize(1280, 720), QSize(360, 640)};
  if (qGuiApp->devicePixelRatio() > 1.5) sizes = {QSize(1280, 800)};
  for (const TutorialBeat beat : {TutorialBeat::coachWelcome, TutorialBeat::coachTrump, TutorialBeat::awaitTrump,
                                  TutorialBeat::awaitPlay1, TutorialBeat::coachRuff, TutorialBeat::awaitPlay3,
                                  TutorialBeat::coachDone}) {
    TutorialScreen lesson(background_, avatar_, [] {}, nullptr, &scheduler_, &store_);
    lesson.resize(sizes.front());
    lesson.show();
    if (!driveTo(lesson, beat)) {
      ADD_FAILURE() << "the lesson did not come to " << toString(beat);
      continue;
    }
    for (const QSize& size : sizes) {
      lesson.resize(size);
      settleTable();
      if (const QString dir = qEnvironmentVariable("ZOLV_LAYOUT_SHOTS"); !dir.isEmpty()) {
        lesson.grab().save(dir + "/lesson-" + QString::fromStdString(toString(beat)) + "-" +
                           QString::number(size.width()) + "x" + QString::number(size.height()) + ".png");
      }
      for (const std::string& fault : checkLesson(lesson)) {
        report(std::string("lesson at ") + toString(beat), std::to_string(size.width()) + "x" + std::to_string(size.height()),
               fault);
      }
    }
  }
}

// The coach card stands centred across the window where only the table's
// controls are in its way (on a narrow window it moves up or down between
// the menu's button and the reaction trigger rather than aside), and its
// edges cut through no seat's portrait or name where a place that cuts none
// exists: on the phone a card that cannot stand centred without cutting
// through West and East stands over the partner whole instead, or, where
// its words speak of every seat, below the own seat.
TEST_F(LayoutCheckLesson, TheCoachCardStandsCentredAndCutsNoSeatWhereItCanHelpIt) {
  if (qGuiApp->devicePixelRatio() > 1.5) GTEST_SKIP() << "laid out at one density";
  struct Case {
    TutorialBeat beat;
    // A card that talks about no trick and fits between the menu's button
    // and the reaction trigger on the phone, over West and East whole (else
    // it stands beside the menu's button or the reaction trigger).
    bool centredWhenNarrow;
  };
  for (const Case& c : {Case{TutorialBeat::coachWelcome, false}, Case{TutorialBeat::coachTrump, true},
                        Case{TutorialBeat::coachAfter1, false}, Case{TutorialBeat::coachRuff, false},
                        Case{TutorialBeat::coachDone, true}}) {
    TutorialScreen lesson(background_, avatar_, [] {}, nullptr, &scheduler_, &store_);
    lesson.resize(1280, 800);
    lesson.show();
    if (!driveTo(lesson, c.beat)) {
      ADD_FAILURE() << "the lesson did not come to " << toString(c.beat);
      continue;
    }
    for (const QSize& size : {QSize(360, 640), QSize(1280, 720), QSize(1280, 800)}) {
      SCOPED_TRACE(toString(c.beat) + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
      lesson.resize(size);
      settleTable();
      if (lesson.coach() == nullptr) {
        ADD_FAILURE() << "no coach card";
        continue;
      }
      const QRect panel(lesson.coach()->panel()->mapTo(&lesson, QPoint(0, 0)), lesson.coach()->panel()->size());
      if (size.width() == 360 && c.centredWhenNarrow) {
        EXPECT_NEAR(panel.center().x() + 0.5, size.width() / 2.0, 1.0) << panel.left() << ".." << panel.right();
      }
      const auto* screen = lesson.host()->findChild<PlayerGameScreen*>();
      if (screen == nullptr) {
        ADD_FAILURE() << "no table in the lesson";
        continue;
      }
      const KavroTableArea* area = screen->tableView()->tableArea();
      for (int seat = 0; seat < 4; ++seat) {
        const SeatAvatar* avatarWidget = area->seatWidget(seat);
        if (avatarWidget == nullptr || !avatarWidget->isVisible()) continue;
        const QPointF at = QPointF(avatarWidget->mapTo(&lesson, QPoint(0, 0))) + avatarWidget->boxRect().topLeft();
        const SeatGeometry& g = avatarWidget->geometry();
        for (const QRectF& piece : {g.portrait(), writtenName(*avatarWidget)}) {
          const QRectF shown = piece.translated(at);
          // A sliver at the edge of a seat under the card, where its round
          // portrait hardly shows, counts as covered.
          const bool cut = QRectF(panel).intersects(shown) && !QRectF(panel).contains(shown.adjusted(2, 2, -2, -2));
          EXPECT_FALSE(cut) << "seat " << seat << " is cut by the card";
        }
      }
    }
  }
}

// Every card of the lesson, on wide windows and on phone-sized ones: the
// card leaves every seat whole and in view where the window has room (on
// the phone every seat its words speak of), its portrait, its name and the
// leader's halo above it, and the deck the card about cutting talks about,
// at a readable width and type inside the window, its button (and skip
// link) in view inside it. Where the full card fits beside the table it
// also stays off the hand's cards (one of which the next step may ask for);
// on the phone the card may stand over the hand.
TEST_F(LayoutCheckLesson, EveryCoachCardLeavesEverySeatWhole) {
  if (qGuiApp->devicePixelRatio() > 1.5) GTEST_SKIP() << "laid out at one density";
  TutorialScreen lesson(background_, avatar_, [] {}, nullptr, &scheduler_, &store_);
  lesson.resize(1280, 800);
  lesson.show();
  std::set<TutorialBeat> seen;
  for (int i = 0; i <= static_cast<int>(TutorialBeat::awaitPresentation); ++i) {
    const auto beat = static_cast<TutorialBeat>(i);
    if (!tutorialCoachCopy(beat)) continue;
    if (!driveTo(lesson, beat)) {
      ADD_FAILURE() << "the lesson did not come to " << toString(beat);
      break;
    }
    seen.insert(beat);
    const std::vector<int> named = tutorialCoachNamedSeats(beat);
    for (const QSize& size : {QSize(1280, 720), QSize(1280, 800), QSize(360, 640), QSize(414, 896)}) {
      const std::string where = toString(beat) + " at " + std::to_string(size.width()) + "x" +
                                std::to_string(size.height());
      const bool phone = size.width() < 1280;
      lesson.resize(size);
      settleTable();
      if (lesson.coach() == nullptr || !lesson.coach()->isVisible()) {
        ADD_FAILURE() << where << ": no coach card";
        continue;
      }
      const QWidget* panelWidget = lesson.coach()->panel();
      const QRectF panel(QPointF(panelWidget->mapTo(&lesson, QPoint(0, 0))), QSizeF(panelWidget->size()));
      EXPECT_TRUE(QRectF(lesson.rect()).contains(panel)) << where << ": the card leaves the window";
      EXPECT_GE(panel.width(), 240) << where << ": the card is too narrow to read";
      const QRectF window(lesson.rect());
      std::vector<std::pair<const char*, const QWidget*>> buttons{{"button", lesson.coach()->continueButton()}};
      if (beat == TutorialBeat::coachWelcome) {
        EXPECT_NE(lesson.coach()->skipButton(), nullptr) << where << ": no skip link";
        if (lesson.coach()->skipButton() != nullptr) buttons.emplace_back("skip link", lesson.coach()->skipButton());
      }
      for (const auto& [name, button] : buttons) {
        const QRectF box(QPointF(button->mapTo(&lesson, QPoint(0, 0))), QSizeF(button->size()));
        EXPECT_TRUE(button->isVisible()) << where << ": the " << name << " is hidden";
        EXPECT_FALSE(box.isEmpty()) << where << ": the " << name << " has no room";
        EXPECT_TRUE(window.contains(box)) << where << ": the " << name << " leaves the window";
        EXPECT_TRUE(panel.contains(box)) << where << ": the " << name << " leaves the card";
        // Nothing lies over it: a tap at its middle reaches it.
        EXPECT_EQ(lesson.coach()->childAt(button->mapTo(lesson.coach(), button->rect().center())), button)
            << where << ": the " << name << " does not take a tap";
      }
      // The compact card's title is shown whole, in smaller type where it must.
      if (const QWidget* heading = panelWidget->findChild<QWidget*>(QStringLiteral("coachHeading"));
          heading != nullptr && heading->isVisible()) {
        EXPECT_FALSE(heading->property("cutShort").toBool())
            << where << ": the title is cut short in " << heading->width() << " px";
      }
      const auto paragraphs = panelWidget->findChildren<QLabel*>(QStringLiteral("coachParagraph"));
      for (const QLabel* paragraph : paragraphs) {
        EXPECT_GE(paragraph->font().pixelSize(), 12) << where << ": the body's type is too small to read";
      }
      // On the phone, where the words must scroll (the welcome, whose words
      // speak of every seat), the caption, the title and a line of the body
      // at least are in view before any scrolling; everywhere else all of
      // the body is.
      const auto* text = panelWidget->findChild<QAbstractScrollArea*>(QStringLiteral("coachText"));
      // The line that says what to do, kept in view below the words that
      // scroll, counts as body in view.
      const auto* action = panelWidget->findChild<QLabel*>(QStringLiteral("coachAction"));
      const int actionShown = action != nullptr && action->isVisible() ? action->height() : 0;
      if (phone && text != nullptr && !paragraphs.isEmpty()) {
        const QLabel* first = paragraphs.front();
        const int bodyTop = std::max(0, first->mapTo(text->viewport(), QPoint(0, 0)).y());
        const int bodyShown = text->viewport()->height() - bodyTop + actionShown;
        const QLabel* last = paragraphs.back();
        const int bodyHeight = last->y() + last->height() - first->y() + actionShown;
        const bool scrolls = lesson.coach()->wordsScroll();
        EXPECT_EQ(scrolls, beat == TutorialBeat::coachWelcome && size == QSize(360, 640))
            << where << ": the words " << (scrolls ? "scroll" : "do not scroll");
        EXPECT_GE(bodyShown, scrolls ? first->fontMetrics().lineSpacing() : bodyHeight)
            << where << ": " << bodyShown << " px of the body in view";
      }
      const auto* screen = lesson.host()->findChild<PlayerGameScreen*>();
      if (screen == nullptr) {
        ADD_FAILURE() << where << ": no table in the lesson";
        continue;
      }
      const KavroTableArea* area = screen->tableView()->tableArea();
      for (int seat = 0; seat < 4; ++seat) {
        const SeatAvatar* seatWidget = area->seatWidget(seat);
        if (seatWidget == nullptr || !seatWidget->isVisible()) {
          ADD_FAILURE() << where << ": seat " << seat << " is not shown";
          continue;
        }
        if (phone && std::find(named.begin(), named.end(), seat) == named.end()) continue;
        const QPointF at = QPointF(seatWidget->mapTo(&lesson, QPoint(0, 0))) + seatWidget->boxRect().topLeft();
        const SeatGeometry& g = seatWidget->geometry();
        std::vector<std::pair<const char*, QRectF>> pieces{{"picture", g.portrait()},
                                                           {"name", writtenName(*seatWidget)}};
        if (seatWidget->options().showRoleMark) {
          pieces.emplace_back("leader ring", g.roleMark(seatWidget->options().roleAmount.has_value()));
        }
        for (const auto& [name, piece] : pieces) {
          EXPECT_FALSE(panel.intersects(piece.translated(at)))
              << where << ": the card lies over seat " << seat << "'s " << name;
        }
      }
      // The card about cutting leaves the deck it talks about in view.
      if (const CutDeckOverlay* cut = screen->cutOverlay(); cut != nullptr && cut->isVisible()) {
        const CutDeckOverlay::PanelLayout& shown = cut->panelLayout();
        const QRectF deck = QRectF(shown.panel.topLeft(), shown.panel.size() * shown.scale)
                                .translated(QPointF(cut->mapTo(&lesson, QPoint(0, 0))));
        EXPECT_FALSE(panel.intersects(deck)) << where << ": the card lies over the deck to cut";
      }
      const InteractiveHand* hand = screen->tableView()->hand();
      const QPointF handAt(hand->mapTo(&lesson, QPoint(0, 0)));
      const bool roomBesideTheTable = size.width() >= 1280;
      for (int card = 0; roomBesideTheTable && card < static_cast<int>(hand->shownCards().size()); ++card) {
        const QRectF box(hand->cardTopLeft(card) + handAt, hand->cardSize().toSize());
        EXPECT_FALSE(panel.intersects(box)) << where << ": the card lies over the hand's card " << card;
      }
    }
  }
  EXPECT_EQ(seen.size(), 12U);
}

// Every card of the lesson is read whole before its button: from top to
// bottom the caption, the title and the body's paragraphs, then the
// button as wide as the words (and the skip link below it). Wherever the
// window has room for the whole card, over parts of the table its step
// does not speak of, every word is in view without scrolling: whole inside
// the card, clipped by nothing and under no fade. The one place without
// such room is the welcome at 360x640, whose words speak of all four seats:
// the only band that keeps them all in view, below the own seat, is too low
// for its caption, title, two paragraphs, button and skip link, so its
// words scroll there (still above the button).
TEST_F(LayoutCheckLesson, EveryCoachCardIsReadWholeBeforeItsButton) {
  if (qGuiApp->devicePixelRatio() > 1.5) GTEST_SKIP() << "laid out at one density";
  TutorialScreen lesson(background_, avatar_, [] {}, nullptr, &scheduler_, &store_);
  lesson.resize(1280, 720);
  lesson.show();
  int wholeCards = 0;
  for (int i = 0; i <= static_cast<int>(TutorialBeat::awaitPresentation); ++i) {
    const auto beat = static_cast<TutorialBeat>(i);
    const std::optional<TutorialCoachCopy> copy = tutorialCoachCopy(beat);
    if (!copy) continue;
    if (!driveTo(lesson, beat)) {
      ADD_FAILURE() << "the lesson did not come to " << toString(beat);
      break;
    }
    std::vector<QString> words{TutorialScreen::kCaption.toUpper(), QString::fromStdString(copy->title)};
    for (const QString& paragraph : TutorialCoach::paragraphs(QString::fromStdString(copy->body))) {
      words.push_back(paragraph);
    }
    for (const QSize& size : {QSize(360, 640), QSize(414, 896), QSize(1280, 720)}) {
      const std::string where = toString(beat) + " at " + std::to_string(size.width()) + "x" +
                                std::to_string(size.height());
      lesson.resize(size);
      settleTable();
      ASSERT_TRUE(lesson.coach() != nullptr && lesson.coach()->isVisible()) << where << ": no coach card";
      const QWidget* panel = lesson.coach()->panel();
      const QRect window(panel->mapFrom(&lesson, QPoint(0, 0)), lesson.size());
      EXPECT_TRUE(window.contains(panel->rect())) << where << ": the card leaves the window";
      const bool roomForTheWholeCard = !(beat == TutorialBeat::coachWelcome && size == QSize(360, 640));
      std::vector<QRect> boxes;
      for (const QString& text : words) {
        const QLabel* shown = nullptr;
        for (const QLabel* label : panel->findChildren<QLabel*>()) {
          if (label->text() == text && label->isVisibleTo(panel)) shown = label;
        }
        if (shown == nullptr) {
          ADD_FAILURE() << where << ": \"" << text.toStdString() << "\" is not shown as words of the card";
          boxes.emplace_back();
          continue;
        }
        const QRect box(shown->mapTo(panel, QPoint(0, 0)), shown->size());
        boxes.push_back(box);
        if (!roomForTheWholeCard) continue;
        EXPECT_EQ(shown->visibleRegion().boundingRect(), shown->rect())
            << where << ": \"" << text.toStdString() << "\" is cut until scrolled";
        EXPECT_TRUE(panel->rect().contains(box)) << where << ": \"" << text.toStdString() << "\" leaves the card";
        for (const char* fade : {"coachMoreBelow", "coachMoreAbove"}) {
          const QWidget* over = panel->findChild<QWidget*>(QString::fromLatin1(fade));
          if (over == nullptr || !over->isVisibleTo(panel)) continue;
          EXPECT_FALSE(QRect(over->mapTo(panel, QPoint(0, 0)), over->size()).intersects(box))
              << where << ": \"" << text.toStdString() << "\" lies under the fade";
        }
      }
      if (roomForTheWholeCard) ++wholeCards;
      // The caption, the title, the paragraphs: each below the one before.
      for (std::size_t k = 1; k < boxes.size(); ++k) {
        if (boxes[k].isNull() || boxes[k - 1].isNull()) continue;
        EXPECT_GE(boxes[k].top(), boxes[k - 1].bottom() + 1)
            << where << ": \"" << words[k].toStdString() << "\" does not follow \"" << words[k - 1].toStdString()
            << "\"";
      }
      // Then the button, below every word (below the words' scrolling view
      // where they scroll) and as wide as they are.
      const QWidget* button = lesson.coach()->continueButton();
      const QRect buttonBox(button->mapTo(panel, QPoint(0, 0)), button->size());
      QRect column;
      for (const QRect& box : boxes) column = column.united(box);
      if (const auto* text = panel->findChild<QAbstractScrollArea*>(QStringLiteral("coachText"));
          !roomForTheWholeCard && text != nullptr) {
        const QRect view(text->viewport()->mapTo(panel, QPoint(0, 0)), text->viewport()->size());
        column = QRect(column.left(), column.top(), column.width(), view.bottom() + 1 - column.top());
      }
      EXPECT_GE(buttonBox.top(), column.bottom() + 1) << where << ": the button does not follow the words";
      EXPECT_LE(buttonBox.left(), column.left() + 1) << where << ": the button is not as wide as the words";
      EXPECT_GE(buttonBox.right(), column.right() - 1) << where << ": the button is not as wide as the words";
      if (const QWidget* skip = lesson.coach()->skipButton()) {
        EXPECT_GE(skip->mapTo(panel, QPoint(0, 0)).y(), buttonBox.bottom() + 1)
            << where << ": the skip link does not follow the button";
      }
    }
  }
  EXPECT_EQ(wholeCards, 12 * 3 - 1);
}

// The cards of the hand that a coach card's words name (the first five,
// the card to lead, the card to ruff with, the five the cut gave) stay in
// view beside the card at every window size: the part of each that the next
// card leaves uncovered, with its rank, lies under no part of the card.
TEST_F(LayoutCheckLesson, TheCardsTheWordsNameStayInView) {
  if (qGuiApp->devicePixelRatio() > 1.5) GTEST_SKIP() << "laid out at one density";
  TutorialScreen lesson(background_, avatar_, [] {}, nullptr, &scheduler_, &store_);
  lesson.resize(1280, 800);
  lesson.show();
  int checked = 0;
  for (const TutorialBeat beat : {TutorialBeat::coachTrump, TutorialBeat::coachLead, TutorialBeat::coachKing,
                                  TutorialBeat::coachRuff, TutorialBeat::coachCutResult}) {
    if (!driveTo(lesson, beat)) {
      ADD_FAILURE() << "the lesson did not come to " << toString(beat);
      break;
    }
    const std::vector<Card> named = tutorialCoachNamedCards(beat);
    ASSERT_FALSE(named.empty()) << toString(beat);
    for (const QSize& size : {QSize(360, 640), QSize(1280, 720), QSize(1280, 800)}) {
      const std::string where = toString(beat) + " at " + std::to_string(size.width()) + "x" +
                                std::to_string(size.height());
      lesson.resize(size);
      settleTable();
      ASSERT_TRUE(lesson.coach() != nullptr && lesson.coach()->isVisible()) << where << ": no coach card";
      const QWidget* panelWidget = lesson.coach()->panel();
      const QRectF panel(QPointF(panelWidget->mapTo(&lesson, QPoint(0, 0))), QSizeF(panelWidget->size()));
      const InteractiveHand* hand = lesson.host()->findChild<PlayerGameScreen*>()->tableView()->hand();
      const QPointF at(hand->mapTo(&lesson, QPoint(0, 0)));
      const std::vector<Card>& shown = hand->shownCards();
      int found = 0;
      for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        const Card& card = shown[static_cast<std::size_t>(i)];
        if (std::none_of(named.begin(), named.end(),
                         [&](const Card& n) { return n.suit == card.suit && n.rank == card.rank; })) {
          continue;
        }
        ++found;
        QRectF inView(hand->cardTopLeft(i) + at, hand->cardSize().toSize());
        if (i + 1 < static_cast<int>(shown.size())) inView.setRight(hand->cardTopLeft(i + 1).x() + at.x());
        EXPECT_FALSE(panel.intersects(inView))
            << where << ": the card lies over the " << rankLabel(card.rank) << suitToJson(card.suit) << " it names";
        ++checked;
      }
      EXPECT_EQ(found, static_cast<int>(named.size())) << where << ": a named card is not in the hand";
    }
  }
  EXPECT_GT(checked, 0);
}

// The paragraph that says what to do ("Play the 9 of hearts.", "Cut about
// halfway ...") is read without scrolling, on the phone too: whole, inside
// the card and under no fade.
TEST_F(LayoutCheckLesson, TheLineThatSaysWhatToDoIsInViewWithoutScrolling) {
  if (qGuiApp->devicePixelRatio() > 1.5) GTEST_SKIP() << "laid out at one density";
  TutorialScreen lesson(background_, avatar_, [] {}, nullptr, &scheduler_, &store_);
  lesson.resize(1280, 800);
  lesson.show();
  for (const TutorialBeat beat : {TutorialBeat::coachTrump, TutorialBeat::coachLead, TutorialBeat::coachKing,
                                  TutorialBeat::coachRuff, TutorialBeat::coachStrategicCut}) {
    if (!driveTo(lesson, beat)) {
      ADD_FAILURE() << "the lesson did not come to " << toString(beat);
      break;
    }
    const QStringList paragraphs = TutorialCoach::paragraphs(QString::fromStdString(tutorialCoachCopy(beat)->body));
    ASSERT_FALSE(paragraphs.isEmpty());
    const QString action = paragraphs.back();
    for (const QSize& size : {QSize(360, 640), QSize(1280, 720)}) {
      const std::string where = toString(beat) + " at " + std::to_string(size.width()) + "x" +
                                std::to_string(size.height());
      lesson.resize(size);
      settleTable();
      ASSERT_TRUE(lesson.coach() != nullptr && lesson.coach()->isVisible()) << where << ": no coach card";
      const QWidget* panel = lesson.coach()->panel();
      const QLabel* line = nullptr;
      for (const QLabel* label : panel->findChildren<QLabel*>()) {
        if (label->text() == action && label->isVisible()) line = label;
      }
      ASSERT_NE(line, nullptr) << where << ": the line is not shown";
      EXPECT_EQ(line->visibleRegion().boundingRect(), line->rect()) << where << ": the line is cut until scrolled";
      const QRect box(line->mapTo(panel, QPoint(0, 0)), line->size());
      EXPECT_TRUE(panel->rect().contains(box)) << where << ": the line leaves the card";
      for (const char* fade : {"coachMoreBelow", "coachMoreAbove"}) {
        const QWidget* over = panel->findChild<QWidget*>(QString::fromLatin1(fade));
        if (over == nullptr || !over->isVisible()) continue;
        EXPECT_FALSE(QRect(over->mapTo(panel, QPoint(0, 0)), over->size()).intersects(box))
            << where << ": the line lies under the fade";
      }
    }
  }
}

// While the lesson asks for a card, its instruction over the hand moves no
// seat: every seat stands where the table puts it without the instruction
// (as in any match), and the trick's cards keep off every seat.
TEST_F(LayoutCheckLesson, TheSeatsStayWhereNormalPlayPutsThem) {
  if (qGuiApp->devicePixelRatio() > 1.5) GTEST_SKIP() << "laid out at one density";
  const std::vector<QSize> sizes{QSize(360, 640), QSize(1280, 720), QSize(1280, 800)};
  TutorialScreen lesson(background_, avatar_, [] {}, nullptr, &scheduler_, &store_);
  lesson.resize(sizes.front());
  lesson.show();
  const auto seatsAt = [&](const QSize& size) {
    lesson.resize(size);
    settleTable();
    std::vector<QRect> seats;
    const KavroTableArea* area = lesson.host()->findChild<PlayerGameScreen*>()->tableView()->tableArea();
    for (int seat = 0; seat < 4; ++seat) {
      const SeatAvatar* widget = area->seatWidget(seat);
      seats.emplace_back(widget->mapTo(&lesson, QPoint(0, 0)), widget->size());
    }
    return seats;
  };
  struct Step {
    TutorialBeat before;  // the table without the instruction
    TutorialBeat play;
  };
  for (const Step& step : {Step{TutorialBeat::coachLead, TutorialBeat::awaitPlay1},
                           Step{TutorialBeat::coachKing, TutorialBeat::awaitPlay2},
                           Step{TutorialBeat::coachRuff, TutorialBeat::awaitPlay3}}) {
    if (!driveTo(lesson, step.before)) {
      ADD_FAILURE() << "the lesson did not come to " << toString(step.before);
      return;
    }
    std::vector<std::vector<QRect>> normal;
    for (const QSize& size : sizes) normal.push_back(seatsAt(size));
    if (!driveTo(lesson, step.play)) {
      ADD_FAILURE() << "the lesson did not come to " << toString(step.play);
      return;
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const std::string where = toString(step.play) + " at " + std::to_string(sizes[i].width()) + "x" +
                                std::to_string(sizes[i].height());
      const std::vector<QRect> seats = seatsAt(sizes[i]);
      const auto* screen = lesson.host()->findChild<PlayerGameScreen*>();
      const auto* directive = screen->tableView()->hand()->findChild<ActionDirective*>();
      EXPECT_TRUE(directive != nullptr && directive->isVisible()) << where << ": no instruction";
      for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(seats[static_cast<std::size_t>(seat)], normal[i][static_cast<std::size_t>(seat)])
            << where << ": seat " << seat << " moved";
      }
      const KavroTableArea* area = screen->tableView()->tableArea();
      for (const TrickPlay& play : area->inputs().view.currentTrick.plays) {
        const QRectF card = area->slotRect(play.seat).translated(QPointF(area->mapTo(&lesson, QPoint(0, 0))));
        for (int seat = 0; seat < 4; ++seat) {
          const SeatAvatar* widget = area->seatWidget(seat);
          const QRectF shown = seatShownBox(*widget).translated(QPointF(widget->mapTo(&lesson, QPoint(0, 0))));
          EXPECT_FALSE(card.intersects(shown)) << where << ": the card of seat " << play.seat << " touches seat "
                                               << seat;
        }
      }
    }
  }
}

// Also while the own bid's panel or a trump prompt stands over the table:
// a click beside its panel is the table's.
TEST_F(LayoutCheck, AClickOnAnotherSeatReportsItsTap) {
  const std::set<std::string> states{"kavro my turn", "yorn bidding", "kavro trump", "yorn my bid",
                                     "yorn trump ask five cards"};
  for (const QSize& size : {QSize(1280, 800), QSize(360, 640)}) {
    for (const TableState& state : tableStates()) {
      if (!states.count(state.name)) continue;
      for (const std::string& fault : checkSeatTaps(state, size)) {
        ADD_FAILURE() << state.name << " at " << size.width() << "x" << size.height() << ": " << fault;
      }
    }
  }
}

TEST_F(LayoutCheck, TheOpenReactionTrayTakesItsClicksAtEveryWindowSize) {
  for (const QSize& size : windowSizes()) {
    for (const TableState& state : tableStates()) {
      if (state.name != "kavro my turn" && state.name != "yorn my bid") continue;
      for (const std::string& fault : checkTray(state, size)) {
        ADD_FAILURE() << state.name << " at " << size.width() << "x" << size.height() << ": " << fault;
      }
    }
  }
}

// The reaction button answers in every state of both games, online and
// offline: during a cut (the own, another's awaited or replayed), under a
// prompt, beside a banner; the tray it opens takes its clicks.
TEST_F(LayoutCheck, AClickOnTheReactionButtonOpensTheTrayInEveryState) {
  std::vector<QSize> sizes{QSize(1280, 720), QSize(360, 640)};
  if (qGuiApp->devicePixelRatio() > 1.5) sizes = {QSize(1280, 800)};
  for (const QSize& size : sizes) {
    for (const TableState& state : tableStates()) {
      for (const std::string& fault : checkTrigger(state, size)) {
        ADD_FAILURE() << state.name << " at " << size.width() << "x" << size.height() << ": " << fault;
      }
    }
  }
}

// A seat's reaction bubbles as the window shows them: each must be seen
// whole (inside the window and every widget around it) and still stand over
// its seat's picture.
std::vector<std::string> bubbleFaults(const QWidget& window, const SeatAvatar* seat, int number) {
  std::vector<std::string> faults;
  const QRectF portrait = toWindow(seat, seat->geometry().portrait().translated(seat->boxRect().topLeft()));
  for (const auto& [what, bubble] : {std::pair<std::string, const QWidget*>{"emote", seat->emoteBubble()},
                                     std::pair<std::string, const QWidget*>{"sticker", seat->stickerBubble()}}) {
    const std::string name = "the " + what + " bubble of seat " + std::to_string(number);
    if (bubble == nullptr || !bubble->isVisibleTo(&window)) {
      faults.push_back(name + " is not shown");
      continue;
    }
    const QRect box(bubble->mapTo(&window, QPoint(0, 0)), bubble->size());
    QRect seen = box;
    for (const QWidget* in = bubble->parentWidget(); in != nullptr; in = in->parentWidget()) {
      seen &= QRect(in == &window ? QPoint(0, 0) : in->mapTo(&window, QPoint(0, 0)), in->size());
      if (in == &window) break;
    }
    if (seen != box) faults.push_back(name + " " + boxText(QRectF(box)) + " is cut to " + boxText(QRectF(seen)));
    if (!QRectF(box).contains(portrait.center())) {
      faults.push_back(name + " " + boxText(QRectF(box)) + " has left its seat's picture " + boxText(portrait));
    }
  }
  return faults;
}

// An emote, then a sticker, at every seat of both games' online tables, at
// every window size: every bubble is seen whole, the ones at a seat by the
// window's edge shifted in. With ZOLV_LAYOUT_SHOTS=DIR the table is saved
// with them as DIR/<state>-reactions-<W>x<H>.png.
TEST_F(LayoutCheck, EveryReactionBubbleIsSeenWholeAtEveryWindowSize) {
  const ReactionBubbleFactory factory = reactionBubbleFactory();
  installReactionBubbles();
  // The bubbles run on the shared clock: stepped to the middle of their run,
  // where they stand at full size.
  FrameClock* shared = FrameClock::shared();
  const FrameClock::Mode mode = shared->mode();
  shared->setMode(FrameClock::Mode::manual);
  const QString dir = qEnvironmentVariable("ZOLV_LAYOUT_SHOTS");
  int states = 0;
  for (const TableState& state : tableStates()) {
    if (state.name != "kavro my turn online" && state.name != "yorn my turn online") continue;
    ++states;
    online_ = true;
    resumed_ = false;
    shotName_.clear();
    const MatchViewPayload payload = payloadOf(state);
    for (const QSize& size : windowSizes()) {
      const auto look = [&](auto& screen, const std::vector<const SeatAvatar*>& seats) {
        std::vector<std::string> faults;
        for (int seat = 0; seat < static_cast<int>(seats.size()); ++seat) {
          screen.reactions().showEmote(seat, emotes().front().code);
          screen.reactions().showSticker(seat, stickers().front().code);
        }
        QCoreApplication::processEvents();
        shared->advance(kReactionBubbleRunMs / 2);
        QCoreApplication::processEvents();
        for (int seat = 0; seat < static_cast<int>(seats.size()); ++seat) {
          for (const std::string& fault : bubbleFaults(screen, seats[static_cast<std::size_t>(seat)], seat)) {
            faults.push_back(fault);
          }
        }
        if (!dir.isEmpty()) {
          screen.grab().save(dir + "/" + QString::fromStdString(state.name).replace(' ', '-') + "-reactions-" +
                             QString::number(size.width()) + "x" + QString::number(size.height()) + ".png");
        }
        return faults;
      };
      std::vector<std::string> faults;
      if (state.yornGame) {
        faults = onScreen<YornPlayerGameScreen>(payload, std::nullopt, size, 0, [](auto&) {},
                                                [&](YornPlayerGameScreen& screen, int) {
                                                  std::vector<const SeatAvatar*> seats;
                                                  for (int seat = 0; seat < 6; ++seat) {
                                                    seats.push_back(screen.tableArea()->seatWidget(seat));
                                                  }
                                                  return look(screen, seats);
                                                });
      } else {
        faults = onScreen<PlayerGameScreen>(payload, std::nullopt, size, 0, [](auto&) {},
                                            [&](PlayerGameScreen& screen, int) {
                                              std::vector<const SeatAvatar*> seats;
                                              for (int seat = 0; seat < 4; ++seat) {
                                                seats.push_back(screen.tableView()->tableArea()->seatWidget(seat));
                                              }
                                              return look(screen, seats);
                                            });
      }
      for (const std::string& fault : faults) {
        ADD_FAILURE() << state.name << " at " << size.width() << "x" << size.height() << ": " << fault;
      }
    }
  }
  EXPECT_EQ(states, 2);
  shared->setMode(mode);
  setReactionBubbleFactory(factory);
}

// --- the score line and the banners at the end of a match ----------------------

class LayoutCheckEnd : public LayoutCheck {
 protected:
  // The state laid out at `size`, handed to `look` as the score line and
  // the match banner shown (none while there is none).
  template <class Look>
  std::vector<std::string> lookAt(const TableState& state, QSize size, Look look) {
    const MatchViewPayload payload = payloadOf(state);
    std::optional<Json> event;
    if (!state.event.empty()) event = fixture(state.event);
    online_ = state.online;
    resumed_ = state.resumed;
    shotName_.clear();
    const auto offline = [online = state.online](auto& inputs) {
      if (!online) inputs.onRestart = [] {};
    };
    if (state.yornGame) {
      return onScreen<YornPlayerGameScreen>(payload, event, size, state.t, offline,
                                            [&](YornPlayerGameScreen& screen, int) {
                                              return look(screen, *screen.scoreLine(), screen.matchOverBanner());
                                            });
    }
    return onScreen<PlayerGameScreen>(payload, event, size, state.t, offline, [&](PlayerGameScreen& screen, int) {
      return look(screen, *screen.tableView()->scoreLine(), screen.matchOverBanner());
    });
  }
};

// The score line stands 46 from each side of the table, its row scaled down
// (never up) to the width left between them: 0.68 at 360 wide.
TEST_F(LayoutCheckEnd, TheScoreLineStandsInsetFromTheTableSides) {
  for (const QSize& size : windowSizes()) {
    for (const TableState& state : tableStates()) {
      if (state.name != "kavro my turn" && state.name != "yorn my turn") continue;
      SCOPED_TRACE(state.name + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
      lookAt(state, size, [&](QWidget& screen, const RoundScoreLine& line, const ResultBanner*) {
        const QRect box(line.mapTo(&screen, QPoint(0, 0)), line.size());
        EXPECT_TRUE(line.isVisible());
        EXPECT_EQ(box.left(), 46);
        EXPECT_EQ(screen.width() - 1 - box.right(), 46);
        const double natural = line.metrics().naturalWidth();
        EXPECT_NEAR(line.fitScale(), std::min(1.0, (screen.width() - 92.0) / natural), 1e-6);
        if (size.width() == 360) {
          EXPECT_NEAR(line.fitScale(), 0.68, 0.005);
        }
        return std::vector<std::string>{};
      });
    }
  }
}

// The hand and the own seat are out of play at the end of a match: the
// match banner, centred, may lie over them, so it shows near its design
// size, still off every other seat (the check of every state sees to that
// and to its centre).
TEST_F(LayoutCheckEnd, TheMatchBannerTakesTheRoomOfTheEmptyHand) {
  // The scale each size shows is recorded with the test's results.
  const std::vector<std::pair<QSize, double>> least{
      {QSize(1280, 800), 0}, {QSize(1280, 720), 0.85}, {QSize(800, 640), 0}, {QSize(360, 640), 0}};
  for (const auto& entry : least) {
    // Named copies, not bindings: lambdas below take them.
    const QSize size = entry.first;
    const double scale = entry.second;
    for (const TableState& state : tableStates()) {
      if (state.name.find("match end") == std::string::npos) continue;
      const std::string where = state.name + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height());
      SCOPED_TRACE(where);
      bool shown = false;
      lookAt(state, size, [&](QWidget&, const RoundScoreLine&, const ResultBanner* banner) {
        shown = banner != nullptr && banner->isVisible();
        if (shown) {
          EXPECT_GE(banner->columnScale(), scale - 1e-9);
          RecordProperty(where, std::to_string(banner->columnScale()));
        }
        return std::vector<std::string>{};
      });
      EXPECT_TRUE(shown);
    }
  }
}

}  // namespace
}  // namespace zolv::layout_check_test
