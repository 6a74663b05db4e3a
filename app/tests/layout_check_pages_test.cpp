// The layout check of the menus: every page page_shot knows, in each of its
// states, and the app's root view in each home state, laid out at every
// window size a player may use, must keep what the player reads or touches
// whole, inside the window, uncovered and reachable.
//
// The pages are widgets, so the pieces are collected from the widget tree:
// every visible control (a button, a field, a switch, anything that shows
// the pointing hand) and every label's text, in window coordinates. Then:
//   - a piece lies inside each widget around it (else it is cut), except
//     where that widget is a scroll area's viewport that scrolls that way:
//     there it can be brought into view;
//   - a label's text fits its label (a line too long for its box is cut);
//   - no two pieces overlap unless one lies inside the other;
//   - a layer that covers a part whole and takes the pointer (a dialog's
//     veil, the lesson's coach card, the next page of a stack) hides what
//     lies under it, so only what lies above is checked;
//   - a lobby shows every seat and the hint over them without a scroll, and
//     what its seats show (their lines and pictures) lies clear of the felt;
//   - a scrolling page is checked at every half page of its scroll: each
//     piece must be seen whole and clear at one of them at least (a row
//     under the floating tab bar can be scrolled clear).
// The pages are laid out in one window resized from size to size, as a
// player resizes it. With QT_SCALE_FACTOR=2 (the CTest layout_check_dpr2)
// only 1280x800 is checked, at a device pixel ratio of 2.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_bridge.h"
#include "engine_test_support.h"
#include "home/app_objects.h"
#include "home/home_screen.h"
#include "home/kavro_app.h"
#include "home/main_tab_shell.h"
#include "home/tutorial_screen.h"
#include "multiplayer/lobby_table.h"
#include "multiplayer/saved_match.h"
#include "offline/offline_match_store.h"
#include "page_shot_pages.h"
#include "platform/key_value_store.h"
#include "profile/profile_controller.h"
#include "auth/auth_controller.h"
#include "session/offline_kavro_session.h"
#include "tutorial/persistence.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/cut_deck.h"
#include "widgets/table/table_background.h"
#include "widgets/table/tutorial_coach.h"

namespace zolv::layout_check_pages_test {
namespace {

constexpr double kSlack = 1.0;

std::string boxText(const QRectF& r) {
  std::ostringstream out;
  out << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
  return out.str();
}

bool overlaps(const QRectF& a, const QRectF& b) {
  const QRectF common = a.intersected(b);
  return common.width() > kSlack && common.height() > kSlack;
}

// QRectF::contains is false for an empty box; a point is inside too.
bool within(const QRectF& frame, const QRectF& box) {
  return box.left() >= frame.left() && box.top() >= frame.top() && box.right() <= frame.right() &&
         box.bottom() <= frame.bottom();
}

bool isControl(const QWidget* w) {
  if (qobject_cast<const QScrollBar*>(w) != nullptr) return false;
  if (w->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
  if (qobject_cast<const QAbstractButton*>(w) != nullptr || qobject_cast<const QLineEdit*>(w) != nullptr ||
      qobject_cast<const QTextEdit*>(w) != nullptr || qobject_cast<const QPlainTextEdit*>(w) != nullptr ||
      qobject_cast<const QComboBox*>(w) != nullptr) {
    return true;
  }
  // The kit's painted controls show the pointing hand.
  return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

// Inside a control (a label on a button): part of that control.
bool insideControl(const QWidget* w, const QWidget* window) {
  for (const QWidget* a = w->parentWidget(); a != nullptr && a != window; a = a->parentWidget()) {
    if (isControl(a)) return true;
  }
  return false;
}

std::string nameOf(const QWidget* w) {
  std::string name = w->metaObject()->className();
  QString label = w->accessibleName();
  if (label.isEmpty()) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) label = button->text();
    if (const auto* text = qobject_cast<const QLabel*>(w)) label = text->text();
  }
  if (label.isEmpty()) label = w->objectName();
  if (!label.isEmpty()) name += " \"" + label.left(40).toStdString() + "\"";
  return name;
}

// The box a label's text takes within the label.
QRectF textBox(const QLabel* label, std::vector<std::string>& faults, const std::string& name) {
  const QRectF inside = QRectF(label->contentsRect()).adjusted(label->margin(), label->margin(), -label->margin(),
                                                               -label->margin());
  const bool rich = label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
  if (rich) return inside;
  const QFontMetricsF metrics(label->font());
  int flags = static_cast<int>(label->alignment());
  if (label->wordWrap()) flags |= Qt::TextWordWrap;
  const QRectF needed = metrics.boundingRect(label->wordWrap() ? inside : QRectF(inside.topLeft(), QSizeF(1e6, 1e6)),
                                             label->wordWrap() ? flags : (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft,
                                             label->text());
  if (needed.width() > inside.width() + kSlack || needed.height() > inside.height() + kSlack) {
    faults.push_back(name + " needs " + std::to_string(static_cast<int>(std::ceil(needed.width()))) + "x" +
                     std::to_string(static_cast<int>(std::ceil(needed.height()))) + " in its box " + boxText(inside) +
                     ": its text is cut");
    return inside;
  }
  // Placed by the label's alignment.
  const QSizeF size = needed.size();
  double x = inside.left();
  if (label->alignment() & Qt::AlignRight) x = inside.right() - size.width();
  if (label->alignment() & Qt::AlignHCenter) x = inside.center().x() - size.width() / 2;
  double y = inside.center().y() - size.height() / 2;
  if (label->alignment() & Qt::AlignTop) y = inside.top();
  if (label->alignment() & Qt::AlignBottom) y = inside.bottom() - size.height();
  return QRectF(QPointF(x, y), size);
}

struct Piece {
  std::string name;
  const QWidget* widget;
  QRectF box;  // window coordinates, clipped to the scroll viewports around it
};

// The scroll area whose viewport `w` is, if any.
const QAbstractScrollArea* scrollAreaOf(const QWidget* viewport) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget());
  return area != nullptr && area->viewport() == viewport ? area : nullptr;
}

bool scrolls(const QAbstractScrollArea* area, Qt::Orientation way) {
  const QScrollBar* bar = way == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
  const Qt::ScrollBarPolicy policy =
      way == Qt::Horizontal ? area->horizontalScrollBarPolicy() : area->verticalScrollBarPolicy();
  return bar->maximum() > bar->minimum() && policy != Qt::ScrollBarAlwaysOff;
}

// A widget lies under a layer that hides it: a later sibling of it or of a
// widget around it that covers that parent whole and takes the pointer (a
// dialog's veil, the lesson's coach card, the next page of a stack).
bool hidden(const QWidget* w, const QWidget* window) {
  for (const QWidget* a = w; a != window && a->parentWidget() != nullptr; a = a->parentWidget()) {
    const QWidget* parent = a->parentWidget();
    const QObjectList& siblings = parent->children();
    bool later = false;
    for (const QObject* object : siblings) {
      if (object == a) {
        later = true;
        continue;
      }
      const auto* s = qobject_cast<const QWidget*>(object);
      if (!later || s == nullptr || s->isWindow() || !s->isVisibleTo(window)) continue;
      if (s->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
      if (s->geometry().contains(parent->rect())) return true;
    }
  }
  return false;
}

enum class Seen { whole, partly, not_at_all };

struct Collected {
  std::string name;
  const QWidget* widget;
  QRectF box;  // window coordinates, clipped to the scroll viewports around it
  Seen seen = Seen::whole;
  std::vector<std::string> faults;
};

// The pieces at the scroll areas' present positions.
std::vector<Collected> collect(const QWidget* window) {
  std::vector<Collected> pieces;
  for (const QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0) continue;
    const auto* label = qobject_cast<const QLabel*>(w);
    const bool control = isControl(w);
    if (!control && (label == nullptr || label->text().trimmed().isEmpty())) continue;
    if (insideControl(w, window) || hidden(w, window)) continue;
    Collected piece{nameOf(w), w, {}, Seen::whole, {}};
    QRectF box = control ? QRectF(w->rect()) : textBox(label, piece.faults, piece.name);
    // Up the tree: each widget around clips it, unless it scrolls there.
    const QWidget* in = w;
    while (in != window) {
      box.translate(in->pos());
      in = in->parentWidget();
      const QRectF frame = QRectF(in->rect()).adjusted(-kSlack, -kSlack, kSlack, kSlack);
      if (within(frame, box)) continue;
      if (const QAbstractScrollArea* area = scrollAreaOf(in)) {
        const bool wide = box.left() < frame.left() || box.right() > frame.right();
        const bool tall = box.top() < frame.top() || box.bottom() > frame.bottom();
        const bool reachable = (!wide || scrolls(area, Qt::Horizontal)) && (!tall || scrolls(area, Qt::Vertical));
        if (reachable && (box.width() <= frame.width() || !wide) && (box.height() <= frame.height() || !tall)) {
          const QRectF seen = box.intersected(QRectF(in->rect()));
          piece.seen = seen.isEmpty() ? Seen::not_at_all : Seen::partly;
          box = seen.isEmpty() ? QRectF(QRectF(in->rect()).center(), QSizeF(0, 0)) : seen;
          continue;
        }
        piece.faults.push_back(piece.name + " " + boxText(box) + " cannot be scrolled into " + nameOf(area) + " " +
                               boxText(QRectF(in->rect())));
        break;
      }
      piece.faults.push_back(piece.name + " " + boxText(box) + " is cut by " +
                             (in == window ? "the window" : nameOf(in)) + " " + boxText(QRectF(in->rect())));
      break;
    }
    piece.box = box;
    pieces.push_back(std::move(piece));
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      Collected& a = pieces[i];
      Collected& b = pieces[j];
      if (a.seen == Seen::not_at_all || b.seen == Seen::not_at_all) continue;
      if (a.widget->isAncestorOf(b.widget) || b.widget->isAncestorOf(a.widget)) continue;
      if (!overlaps(a.box, b.box)) continue;
      const std::string fault = a.name + " " + boxText(a.box) + " overlaps " + b.name + " " + boxText(b.box);
      a.faults.push_back(fault);
      b.faults.push_back(fault);
    }
  }
  return pieces;
}

// Every piece must be whole, uncovered and inside the window at some
// position of the scroll areas (a row under the floating tab bar is fine if
// the page scrolls it clear). The areas are moved together in steps of half
// a page from their start to their end.
std::vector<std::string> checkWindow(QWidget* window) {
  std::vector<QAbstractScrollArea*> areas;
  int steps = 1;
  for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
    if (!area->isVisibleTo(window)) continue;
    areas.push_back(area);
    for (const QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
      const int range = bar->maximum() - bar->minimum();
      const int step = std::max(1, bar->pageStep() / 2);
      steps = std::max(steps, 1 + (range + step - 1) / step);
    }
  }
  std::map<const QWidget*, std::vector<std::string>> faults;  // of pieces never seen clear
  std::map<const QWidget*, std::string> names;
  std::set<const QWidget*> clear;
  for (int i = 0; i < steps; ++i) {
    for (QAbstractScrollArea* area : areas) {
      for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        const int step = std::max(1, bar->pageStep() / 2);
        bar->setValue(std::min(bar->maximum(), bar->minimum() + i * step));
      }
    }
    QCoreApplication::processEvents();
    for (Collected& piece : collect(window)) {
      names[piece.widget] = piece.name;
      if (piece.seen == Seen::whole && piece.faults.empty()) clear.insert(piece.widget);
      auto& kept = faults[piece.widget];
      if (kept.empty()) kept = std::move(piece.faults);
    }
  }
  for (QAbstractScrollArea* area : areas) {
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
  }
  std::vector<std::string> out;
  std::set<std::string> told;
  for (const auto& [widget, list] : faults) {
    if (clear.count(widget)) continue;
    if (list.empty()) {
      out.push_back(names[widget] + " is never wholly in view");
      continue;
    }
    for (const std::string& fault : list) {
      if (told.insert(fault).second) out.push_back(fault);
    }
  }
  return out;
}

std::vector<QSize> windowSizes() {
  // Under QT_SCALE_FACTOR=2 only the size the density is checked at.
  if (qGuiApp->devicePixelRatio() > 1.5) return {QSize(1280, 800)};
  return {QSize(1920, 1080), QSize(1366, 768), QSize(1280, 800), QSize(1280, 720),
          QSize(1024, 768),  QSize(800, 640),  QSize(360, 640)};
}

void report(const std::string& what, QSize size, const std::vector<std::string>& faults) {
  for (const std::string& fault : faults) {
    ADD_FAILURE() << what << " at " << size.width() << "x" << size.height() << ": " << fault;
  }
}

// --- pages ----------------------------------------------------------------------

struct PageState {
  QString page;
  QStringList state;
  // What the page says about a failure must meet the eye as the page opens,
  // without a scroll: these pieces (by object name) are seen whole and clear
  // at the page's first scroll position.
  QStringList inView = {};
  // A lobby whose every seat and the hint over them meet the eye as it
  // opens, without a scroll, at every window size, clear of the felt.
  bool seatsInView = false;
};

// The part of `w`, in `window`'s coordinates, that every widget around it
// leaves in view as they stand (a scroll area's viewport cuts what it scrolls).
QRect seenInWindow(const QWidget* w, const QWidget* window) {
  QRect seen(w->mapTo(window, QPoint(0, 0)), w->size());
  for (const QWidget* in = w->parentWidget(); in != nullptr; in = in->parentWidget()) {
    seen &= QRect(in == window ? QPoint(0, 0) : in->mapTo(window, QPoint(0, 0)), in->size());
    if (in == window) break;
  }
  return seen;
}

// Every seat chip of a lobby, and the hint over them, wholly inside every
// widget around it as the window stands.
std::vector<std::string> checkSeatsInView(const QWidget* window) {
  std::vector<std::string> out;
  std::vector<const QWidget*> pieces;
  for (const LobbySeatChip* chip : window->findChildren<LobbySeatChip*>()) {
    if (chip->isVisibleTo(window)) pieces.push_back(chip);
  }
  if (pieces.empty()) return {"no seat is shown"};
  if (const QWidget* hint = window->findChild<QWidget*>(QStringLiteral("seatHint")); hint != nullptr) {
    pieces.push_back(hint);
  } else {
    out.push_back("no hint over the seats");
  }
  for (const QWidget* w : pieces) {
    const QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
    const QRect seen = seenInWindow(w, window);
    if (seen != box) {
      const auto* chip = qobject_cast<const LobbySeatChip*>(w);
      const std::string name =
          chip != nullptr ? "the chip of seat " + std::to_string(chip->model().seat) + " (" +
                                chip->model().label.toStdString() + ")"
                          : std::string("the hint over the seats");
      out.push_back(name + " " + boxText(QRectF(box)) + " is not wholly in view without a scroll, only " +
                    boxText(QRectF(seen)));
    }
  }
  return out;
}

// What the lobby's seat chips show (their lines and pictures) lies clear of
// the table's felt.
std::vector<std::string> checkFeltClear(const QWidget* window) {
  std::vector<std::string> out;
  for (const LobbyTable* table : window->findChildren<LobbyTable*>()) {
    if (!table->isVisibleTo(window)) continue;
    const QPainterPath felt = table->feltOutline();
    for (const LobbySeatChip* chip : table->chips()) {
      if (!chip->isVisibleTo(window)) continue;
      for (const QRectF& shown : LobbySeatChip::shownBoxes(chip->model())) {
        const QRectF box = shown.translated(chip->pos());
        if (!felt.intersects(box)) continue;
        out.push_back("the chip of seat " + std::to_string(chip->model().seat) + " (" +
                      chip->model().label.toStdString() + ") shows " + boxText(box) +
                      " over the felt " + boxText(felt.boundingRect()));
      }
    }
  }
  return out;
}

// The pieces named in `names`, as the window stands: each must be there,
// wholly inside the visible part of every scroll area around it and clear of
// every other piece.
std::vector<std::string> checkInView(const QWidget* window, const QStringList& names) {
  std::vector<std::string> out;
  const std::vector<Collected> pieces = collect(window);
  for (const QString& name : names) {
    bool found = false;
    for (const Collected& piece : pieces) {
      if (piece.widget->objectName() != name) continue;
      found = true;
      if (piece.seen != Seen::whole) out.push_back(piece.name + " is not wholly in view without a scroll");
      for (const std::string& fault : piece.faults) out.push_back(fault);
    }
    // A piece that is no text or control (a seat's picture): wholly inside
    // every widget around it as they stand.
    for (const QWidget* w : window->findChildren<QWidget*>(name)) {
      if (found || !w->isVisibleTo(window)) continue;
      found = true;
      const QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
      const QRect seen = seenInWindow(w, window);
      if (seen != box) {
        out.push_back(name.toStdString() + " " + boxText(QRectF(box)) + " is not wholly in view without a scroll");
      }
    }
    if (!found) out.push_back("\"" + name.toStdString() + "\" is not shown");
  }
  return out;
}

// Each page in the states worth laying out (the transient ones, grabbed by
// page_shot before they end, are left out: they do not stay on screen).
std::vector<PageState> pageStates() {
  const QString longName = QStringLiteral("name=Maximilian Alexander von Habsburg-Lothr");
  return {
      {QStringLiteral("sign-in"), {}},
      {QStringLiteral("sign-in"), {QStringLiteral("not-configured")}},
      {QStringLiteral("onboarding"), {}},
      {QStringLiteral("onboarding"), {QStringLiteral("type=taken_name")}},
      {QStringLiteral("profile-form-account"), {}},
      {QStringLiteral("settings"), {}},
      {QStringLiteral("settings"), {QStringLiteral("signed-in")}},
      {QStringLiteral("settings"), {QStringLiteral("signed-in"), longName}},
      {QStringLiteral("settings"), {QStringLiteral("not-onboarded")}},
      {QStringLiteral("settings"), {QStringLiteral("account")}},
      {QStringLiteral("settings"), {QStringLiteral("account"), longName}},
      {QStringLiteral("settings"), {QStringLiteral("confirm")}},
      {QStringLiteral("settings"), {QStringLiteral("tap-level=3")}},
      {QStringLiteral("settings"), {QStringLiteral("feedback")}},
      {QStringLiteral("settings"), {QStringLiteral("change-background")}},
      {QStringLiteral("settings"), {QStringLiteral("account"), QStringLiteral("change-avatar")}},
      {QStringLiteral("avatar-picker"), {}},
      {QStringLiteral("friends"), {}},
      {QStringLiteral("friends"), {QStringLiteral("soon")}},
      {QStringLiteral("friends"), {QStringLiteral("onboarding")}},
      {QStringLiteral("share"), {}},
      {QStringLiteral("share"), {QStringLiteral("result")}},
      {QStringLiteral("options-menu"), {}},
      {QStringLiteral("options-menu"), {QStringLiteral("online")}},
      {QStringLiteral("profile-sheet"), {}},
      {QStringLiteral("profile-sheet"), {QStringLiteral("bot")}},
      {QStringLiteral("online_chooser"), {}},
      // The own seat meets the eye as the lobby opens, whatever the notes
      // under the seats say.
      {QStringLiteral("lobby"), {}, {QStringLiteral("ownSeat")}, true},
      {QStringLiteral("lobby"), {QStringLiteral("six")}, {QStringLiteral("ownSeat")}, true},
      // The host alone (with the note about bots) and a guest beside the host.
      {QStringLiteral("lobby"), {QStringLiteral("alone")}, {QStringLiteral("ownSeat"), QStringLiteral("botsNote")}, true},
      {QStringLiteral("lobby"), {QStringLiteral("six"), QStringLiteral("alone")},
       {QStringLiteral("ownSeat"), QStringLiteral("botsNote")}, true},
      {QStringLiteral("lobby"), {QStringLiteral("guest")}, {QStringLiteral("ownSeat")}, true},
      {QStringLiteral("lobby"), {QStringLiteral("six"), QStringLiteral("guest")}, {QStringLiteral("ownSeat")}, true},
      {QStringLiteral("lobby"), {QStringLiteral("create-failure")}},
      {QStringLiteral("lobby"), {QStringLiteral("kicked")}},
      {QStringLiteral("lobby"), {QStringLiteral("voice-off")}},
      {QStringLiteral("lobby"), {QStringLiteral("error")}, {QStringLiteral("lobbyError"), QStringLiteral("ownSeat")}},
      {QStringLiteral("lobby"), {QStringLiteral("alone"), QStringLiteral("error=long")},
       {QStringLiteral("botsNote"), QStringLiteral("lobbyError"), QStringLiteral("ownSeat")}},
      {QStringLiteral("lobby"), {QStringLiteral("six"), QStringLiteral("error")},
       {QStringLiteral("lobbyError"), QStringLiteral("ownSeat")}},
      {QStringLiteral("lobby"), {QStringLiteral("six"), QStringLiteral("alone"), QStringLiteral("error=long")},
       {QStringLiteral("botsNote"), QStringLiteral("lobbyError"), QStringLiteral("ownSeat")}},
      {QStringLiteral("lobby"), {QStringLiteral("join-failure")}, {QStringLiteral("failureText")}},
      {QStringLiteral("lobby"), {QStringLiteral("join-failure"), QStringLiteral("error=long")},
       {QStringLiteral("failureText")}},
      {QStringLiteral("recent"), {}},
      {QStringLiteral("recent"), {QStringLiteral("empty")}},
  };
}

void relayOut(QWidget* window, QSize size, FrameClock* clock) {
  window->setFixedSize(size);
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    if (clock != nullptr) clock->advance(400);
  }
  QCoreApplication::processEvents();
}

class LayoutCheckPages : public testing_support::RealEngineTest {};

TEST_F(LayoutCheckPages, EveryPageAtEveryWindowSize) {
  FrameClock* clock = FrameClock::shared();
  const FrameClock::Mode mode = clock->mode();
  clock->setMode(FrameClock::Mode::manual);
  std::vector<std::string> pagesSeen;
  for (const PageState& state : pageStates()) {
    const PageShotEntry* entry = findPageShotEntry(state.page);
    ASSERT_NE(entry, nullptr) << state.page.toStdString();
    const std::string what = state.page.toStdString() + " [" + state.state.join(QLatin1Char(',')).toStdString() + "]";
    const std::vector<QSize> sizes = windowSizes();
    PageShotRequest request;
    request.state = state.state;
    request.size = sizes.front();
    try {
      PageShotContext context(request.size, clock);
      QWidget& window = *context.window();
      showPageShotPage(context, *entry, request);
      context.advance(1000);
      for (const QSize& size : sizes) {
        relayOut(&window, size, clock);
        report(what, size, checkInView(&window, state.inView));
        if (state.seatsInView) {
          report(what, size, checkSeatsInView(&window));
          report(what, size, checkFeltClear(&window));
        }
        report(what, size, checkWindow(&window));
      }
    } catch (const std::exception& error) {
      ADD_FAILURE() << what << ": " << error.what();
    }
  }
  // Every page page_shot knows is laid out here.
  for (const PageShotEntry& entry : pageShotEntries()) {
    if (entry.name == QLatin1String("scaffold")) continue;
    bool listed = false;
    for (const PageState& state : pageStates()) listed = listed || state.page == entry.name;
    EXPECT_TRUE(listed) << entry.name.toStdString() << " is not in the layout check";
  }
  clock->setMode(mode);
}

// --- the root view in its home states -----------------------------------------

void frames(int count) {
  for (int i = 0; i < count; ++i) {
    FrameClock::shared()->advance(1000.0 / 60.0);
    QApplication::processEvents();
  }
}

void settle(int ms) {
  const qint64 until = QDateTime::currentMSecsSinceEpoch() + ms;
  while (QDateTime::currentMSecsSinceEpoch() < until) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct HomeObjects {
  MemoryKeyValueStore store;
  OfflineAiDifficulty difficulty;
  TableBackgroundPreference tableBackground;
  UserAvatarPreference userAvatar;
  SoundPreference sound;
  VoiceChatPreference voiceChat;
  LastOnlineMatch lastOnlineMatch{store};
  OfflineMatchStore offlineMatch{store};
  AuthController auth{[] { return nullptr; }, AuthIdentityHooks{}};
  ProfileController profile{auth, [] { return nullptr; }};
  AppObjects pointers() {
    return {&difficulty, &tableBackground, &userAvatar, &sound, &voiceChat, &lastOnlineMatch, &offlineMatch, &auth,
            &profile};
  }
};

// The home states: the menu with and without a match to continue, the
// hidden demo row, the Friends and Settings tabs, and the lesson's coach
// card and its first "your turn" (the lesson's table is checked with the
// tables).
const std::vector<std::string>& homeStates() {
  static const std::vector<std::string> states{"first-run", "home", "home without a draft", "demo",
                                               "friends",   "settings", "coach"};
  return states;
}

TEST_F(LayoutCheckPages, EveryHomeStateAtEveryWindowSize) {
  setDefaultCutPointChooser(engineChooseCutPoint);
  FrameClock* clock = FrameClock::shared();
  const FrameClock::Mode mode = clock->mode();
  clock->setMode(FrameClock::Mode::manual);
  for (const std::string& state : homeStates()) {
    HomeObjects o;
    ScopedKeyValueStore scoped(&o.store);
    if (state != "first-run") {
      setTutorialCompleted(o.store);
      o.userAvatar.setAvatarKey(QStringLiteral("female_2"));
      if (state != "home without a draft") {
        OfflineKavroSession session(2, std::string("female_2"), std::nullopt);
        o.offlineMatch.save(
            offlineDraftOf(session, GameType::kavro, QDateTime::currentMSecsSinceEpoch() - 10 * 60 * 1000));
      }
    }
    KavroAppOptions options;
    options.store = &o.store;
    KavroApp app(o.pointers(), {}, options);
    const std::vector<QSize> sizes = windowSizes();
    app.resize(sizes.front());
    app.show();
    settle(50);
    frames(3);
    settle(20);
    frames(120);
    MainTabShell* shell = app.shell();
    if (state == "friends") shell->selectTab(MainTab::friends);
    if (state == "settings") shell->selectTab(MainTab::settings);
    if (state == "demo") {
      for (int i = 0; i < 5; ++i) shell->home()->onTitleTap();
    }
    if (state == "coach") {
      app.openTutorial(QStringLiteral("home"));
      settle(300);
    }
    frames(60);
    for (const QSize& size : sizes) {
      app.resize(size);
      settle(20);
      frames(30);
      report(state, size, checkWindow(&app));
    }
  }
  clock->setMode(mode);
}

}  // namespace
}  // namespace zolv::layout_check_pages_test
