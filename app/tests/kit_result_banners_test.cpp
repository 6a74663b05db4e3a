// The result banners: their texts and colours, the entrance, the buttons
// that ignore input while a share runs, and the sweep celebration that plays
// once however often the screen hands in new inputs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <functional>
#include <vector>

#include "platform/haptic_feedback.h"
#include "platform/table_sounds.h"
#include "widgets/paint/theme.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/table/result_banners.h"
#include "yorn/widgets/yorn_result_banners.h"
#include "yorn/widgets/ledger_panel.h"

namespace zolv::kit_result_banners_test {
namespace {

using Role = BannerLine::ButtonRole;

// Tests the round, match and hand result banners: the BannerColumn each one builds from its
// inputs, how that column is painted, and the live ResultButton widgets laid over its button
// lines. It also covers the sweep celebration and how a column gives way to the seats its room
// keeps clear. The helpers below pick text and button lines out of column.lines in order. Widget
// tests run on a manual FrameClock, so the entrance and the celebration advance only when stepped,
// and Recorders swap in recording haptics and sounds. Layout tests compare lineBoxes with the
// centred design-size layout to tell whether a room moved the column, shrank it or left it alone.
const QString kEnDash = QStringLiteral("\u2013");

// Every closure from action() increments the same count, so the Counter must outlive any banner
// that holds one.
struct Counter {
  int count = 0;
  BannerAction action() {
    return [this] { ++count; };
  }
};

// The button roles of a column, top to bottom.
std::vector<Role> buttonRoles(const BannerColumn& column) {
  std::vector<Role> roles;
  for (const BannerLine& line : column.lines) {
    // Only button lines count; text and score lines are skipped.
    if (line.kind == BannerLine::Kind::button) roles.push_back(line.role);
  }
  return roles;
}

const BannerLine* buttonLine(const BannerColumn& column, Role role) {
  for (const BannerLine& line : column.lines) {
    // Returns the first button line with that role, or nullptr when the column has none.
    if (line.kind == BannerLine::Kind::button && line.role == role) return &line;
  }
  return nullptr;
}

QStringList textsOf(const BannerColumn& column) {
  QStringList out;
  for (const BannerLine& line : column.lines) {
    // Collects the displayed form through shownText, whereas textLine below compares the stored
    // line.text.
    if (line.kind == BannerLine::Kind::text) out << BannerColumn::shownText(line);
  }
  return out;
}

const BannerLine* textLine(const BannerColumn& column, const QString& text) {
  for (const BannerLine& line : column.lines) {
    if (line.kind == BannerLine::Kind::text && line.text == text) return &line;
  }
  return nullptr;
}

void click(QWidget* widget) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  // The press and release hit the widget's centre and are delivered with sendEvent, so the button
  // receives them even where hit-testing would pass it by. Whether it acts is left to the button.
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

TEST(KitResultBanners, APlainRoundReadsTheResultInItsColour) {
  struct Case {
    int winningTeam;
    int viewerSeat;
    std::array<int, 2> tricks;
    QString title;
    QString score;
    QRgb color;
  };
  // Each row gives the winning team, viewer seat, tricks per team, title, score and colour. The
  // title and colour follow whether the viewer's team won. In the third row seat 3 sits on team 1,
  // so its own 7 is read first: 7 – 4.
  const Case cases[] = {
      {0, 0, {7, 4}, QStringLiteral("You Won"), QStringLiteral("7 \u2013 4"), palette::teamTeal},
      {1, 0, {3, 7}, QStringLiteral("You Lost"), QStringLiteral("3 \u2013 7"), palette::teamPink},
      // The viewer on team 1: ours is team 1's count.
      {1, 3, {4, 7}, QStringLiteral("You Won"), QStringLiteral("7 \u2013 4"), palette::teamTeal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString() + " seat " + std::to_string(c.viewerSeat));
    RoundOverBannerInputs in;
    in.winningTeam = c.winningTeam;
    in.viewerSeat = c.viewerSeat;
    in.tricks = c.tricks;
    in.onShare = [] {};
    in.onClose = [] {};
    const BannerColumn column = RoundOverBanner::columnFor(in);
    // Exactly two text lines appear, the title and then the score.
    EXPECT_EQ(textsOf(column), (QStringList{c.title, c.score}));
    ASSERT_NE(textLine(column, c.title), nullptr);
    EXPECT_EQ(textLine(column, c.title)->color.rgba(), c.color);
    EXPECT_TRUE(textLine(column, c.title)->glow);
    EXPECT_EQ(buttonRoles(column), (std::vector<Role>{Role::share, Role::close}));
    // The Share label takes the result colour. labelColor is dereferenced, so it must be set on a
    // share button.
    EXPECT_EQ(buttonLine(column, Role::share)->button.labelColor->rgba(), c.color);
    EXPECT_EQ(buttonLine(column, Role::share)->text, QStringLiteral("Share"));
  }
}

TEST(KitResultBanners, WithoutAShareActionOnlyTheCloseButtonFollowsTheScore) {
  RoundOverBannerInputs round;
  round.tricks = {7, 4};
  round.onClose = [] {};
  // With no onShare the share button is dropped, not disabled.
  EXPECT_EQ(buttonRoles(RoundOverBanner::columnFor(round)), std::vector<Role>{Role::close});
  round.kot = true;
  round.tricks = {7, 0};
  const BannerColumn sweep = RoundOverBanner::columnFor(round);
  EXPECT_EQ(buttonRoles(sweep), std::vector<Role>{Role::close});
  // A sweep opens with a sweepScore line in place of a title.
  EXPECT_EQ(sweep.lines.front().kind, BannerLine::Kind::sweepScore);
  YornHandOverBannerInputs hand;
  hand.onClose = [] {};
  EXPECT_EQ(buttonRoles(YornHandOverBanner::columnFor(hand)), std::vector<Role>{Role::close});
}

TEST(KitResultBanners, ASweepShowsTheScoreFromTheViewersSideWithATealShare) {
  struct Case {
    bool kot;
    bool gKot;
    int winningTeam;
    std::array<int, 2> tricks;
    int ours;
    int theirs;
  };
  // kot won by the viewer's team; a g-kot in which the viewer's team was swept.
  const Case cases[] = {{true, false, 0, {7, 0}, 7, 0}, {false, true, 1, {0, 7}, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gKot);
    RoundOverBannerInputs in;
    in.kot = c.kot;
    in.gKot = c.gKot;
    in.winningTeam = c.winningTeam;
    in.tricks = c.tricks;
    in.onShare = [] {};
    in.onClose = [] {};
    const BannerColumn column = RoundOverBanner::columnFor(in);
    EXPECT_TRUE(textsOf(column).isEmpty());  // no "You Won" title
    // With viewerSeat left at its default, the viewer reads as team 0 here: tricks {0, 7} give
    // ours 0 and theirs 7.
    EXPECT_EQ(column.lines.front().ours, c.ours);
    EXPECT_EQ(column.lines.front().theirs, c.theirs);
    // The share label stays teal in both rows, even when the viewer's side was the one swept.
    EXPECT_EQ(buttonLine(column, Role::share)->button.labelColor->rgba(), palette::teamTeal);
  }
}

TEST(KitResultBanners, TheMatchBannerReadsTheMatch) {
  struct Case {
    int winningTeam;
    bool secondary;
    QString title;
    QString primary;
  };
  const Case cases[] = {{0, true, QStringLiteral("You Win!"), QStringLiteral("Play Again")},
                        {1, false, QStringLiteral("You Lose"), QStringLiteral("Back to Home")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    MatchOverBannerInputs in;
    in.winningTeam = c.winningTeam;
    in.roundWins = {7, 5};
    in.primaryLabel = c.primary;
    in.onPrimary = [] {};
    in.onShare = [] {};
    // Without onSecondary no secondary button is added.
    if (c.secondary) in.onSecondary = [] {};
    const BannerColumn column = MatchOverBanner::columnFor(in);
    // The caption, then the title, then the round wins joined by an en dash.
    EXPECT_EQ(textsOf(column), (QStringList{QStringLiteral("MATCH COMPLETE"), c.title, QStringLiteral("7 \u2013 5")}));
    std::vector<Role> roles{Role::share, Role::primary};
    if (c.secondary) roles.push_back(Role::secondary);
    EXPECT_EQ(buttonRoles(column), roles);
    EXPECT_EQ(buttonLine(column, Role::primary)->text, c.primary);
    if (c.secondary) {
      EXPECT_EQ(buttonLine(column, Role::secondary)->text, QStringLiteral("Back to Home"));
    }
    // The share colour follows the winning team's colour, not the viewer's side.
    EXPECT_EQ(buttonLine(column, Role::share)->button.labelColor->rgba(), teamColor(c.winningTeam).rgba());
  }
}

TEST(KitResultBanners, TheHandBannerReadsTheBidAndTheLedgerLine) {
  struct Case {
    std::optional<bool> succeeded;
    QString detail;
  };
  const Case cases[] = {
      {std::nullopt, QStringLiteral("No one bid \u2014 dealers get 1")},
      {true, QStringLiteral("Sara bid 7 and made it (7\u20132)")},
      {false, QStringLiteral("Sara bid 7 and fell short (7\u20132)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail.toStdString());
    HandOverInfo info;
    info.awardedTeam = 1;
    info.points = 3;
    info.bidderSucceeded = c.succeeded;
    // When there is no result, no bidder is set, and the column shows the no-bid line.
    if (c.succeeded) {
      info.bidderLabel = QStringLiteral("Sara");
      info.bidAmount = 7;
    }
    // tricksWon is per team, team 0 first. Seat 3 is on team 1, so its 7 leads: (7–2).
    info.tricksWon = {2, 7};
    // The viewer at seat 3 (team 1): our count first.
    EXPECT_EQ(YornHandOverBanner::detailLine(info, 3), c.detail);
  }
  YornHandOverBannerInputs in;
  in.info.awardedTeam = 0;
  in.info.points = 4;
  in.info.awardedLeads = false;
  in.viewerSeat = 2;
  in.onClose = [] {};
  const BannerColumn column = YornHandOverBanner::columnFor(in);
  // The effect copy comes from the shared helper, so this test checks its place and colour, not
  // its wording.
  const QString effect = handEffectCopy(true, false, 4);
  // awardedTeam 0 with the viewer at seat 2, which is team 0, reads GOOD FOR US in teal.
  EXPECT_EQ(textsOf(column).mid(0, 2), (QStringList{QStringLiteral("GOOD FOR US"), effect}));
  EXPECT_EQ(textLine(column, QStringLiteral("GOOD FOR US"))->color.rgba(), palette::teamTeal);
  EXPECT_EQ(textLine(column, effect)->color.rgba(), palette::teamTeal);
  // Seat 1 is on team 1, so the same award reads BAD FOR US.
  in.viewerSeat = 1;
  EXPECT_EQ(textsOf(YornHandOverBanner::columnFor(in)).front(), QStringLiteral("BAD FOR US"));
}

yorn::MatchState yornMatch(std::optional<int> winner, const QStringList& names) {
  yorn::MatchState match;
  match.winner = winner;
  for (int seat = 0; seat < names.size(); ++seat) {
    // A seat with an empty name gets no player, so the players may skip seat numbers. Each seat
    // number is the name's index in the list.
    if (!names[seat].isEmpty()) match.players.push_back(PlayerInfo{seat, names[seat].toStdString(), false, {}});
  }
  return match;
}

TEST(KitResultBanners, TheSixPlayerMatchBannerNamesTheWinners) {
  struct Case {
    std::optional<int> winner;
    QStringList names;
    QStringList texts;
  };
  const QStringList six{QStringLiteral("Me"), QStringLiteral("B"), QStringLiteral("C"),
                        QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("<b>x</b>")};
  // Winner 1 names seats 1, 3 and 5; winner 0 names seats 0, 2 and 4. Names are joined with ", "
  // and kept as literal text, markup included.
  const Case cases[] = {
      {1, six,
       {QStringLiteral("MATCH COMPLETE"), QStringLiteral("You Lose"), QStringLiteral("They reached 50 first"),
        QStringLiteral("B, D, <b>x</b>")}},
      {0, six,
       {QStringLiteral("MATCH COMPLETE"), QStringLiteral("You Win!"), QStringLiteral("You reached 50 first"),
        QStringLiteral("Me, C, E")}},
      // No player at the winners' seats: the line is left out.
      {1, {QStringLiteral("Me"), QString(), QStringLiteral("C")},
       {QStringLiteral("MATCH COMPLETE"), QStringLiteral("You Lose"), QStringLiteral("They reached 50 first")}},
      // A match without a winner (a malformed payload) reads as lost, without names.
      {std::nullopt, six,
       {QStringLiteral("MATCH COMPLETE"), QStringLiteral("You Lose"), QStringLiteral("They reached 50 first")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.join(QLatin1Char('|')).toStdString());
    YornMatchOverBannerInputs in;
    in.match = yornMatch(c.winner, c.names);
    in.primaryLabel = QStringLiteral("Back to Home");
    in.onPrimary = [] {};
    in.onShare = [] {};
    const BannerColumn column = YornMatchOverBanner::columnFor(in);
    EXPECT_EQ(textsOf(column), c.texts);
    // Only winner 0 reads as the viewer's win. Winner 1 and no winner both read pink.
    const QRgb color = c.winner == 0 ? palette::teamTeal : palette::teamPink;
    EXPECT_EQ(textLine(column, c.texts[1])->color.rgba(), color);
    EXPECT_EQ(buttonRoles(column), (std::vector<Role>{Role::share, Role::primary}));
  }
  // A long line is cut with an ellipsis to one line.
  YornMatchOverBannerInputs in;
  // A 200-character name at seat 1 followed by D at seat 3 is too long for one line.
  in.match = yornMatch(1, {QString(), QString(200, QLatin1Char('w')), QString(), QStringLiteral("D")});
  const QString shown = textsOf(YornMatchOverBanner::columnFor(in)).last();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026")));
  EXPECT_LT(shown.size(), 200);
}

TEST(KitResultBanners, ALineIsCutWithAnEllipsisWithoutSplittingACharacter) {
  const fonts::TextStyle style{12, 600, false, 0, 0};
  const QString ellipsis = QStringLiteral("\u2026");
  const QString emoji = QStringLiteral("\U0001F600");
  // wide is the measured width of six letters: room for abc, but not for 40 letters.
  const double wide = fonts::measure(QStringLiteral("abcdef"), style).width;
  struct Case {
    QString text;
    double width;
    QString shown;
  };
  const Case cases[] = {
      {QStringLiteral("abc"), wide, QStringLiteral("abc")},
      {QStringLiteral("abc") + ellipsis, wide, QStringLiteral("abc") + ellipsis},
      {QString(40, QLatin1Char('a')), 0, ellipsis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(fonts::elided(c.text, style, c.width), c.shown);
  }
  // A long run of emoji is cut between pairs, never inside one.
  QString faces;
  for (int i = 0; i < 30; ++i) faces += emoji;
  const QString cut = fonts::elided(faces, style, wide);
  ASSERT_TRUE(cut.endsWith(ellipsis));
  // Each emoji here is a surrogate pair of two UTF-16 units. Once the ellipsis is dropped the
  // length must be even, or a pair was split.
  EXPECT_EQ((cut.size() - 1) % 2, 0);
  EXPECT_LE(fonts::measure(cut, style).width, wide);
}

TEST(KitResultBanners, TheEntranceFadesAndGrowsInOverTheFirstFourteenPercent) {
  struct Case {
    double v;
    double opacity;
    double scale;
  };
  // Each row gives progress v, opacity and scale. Below 0 the entrance clamps to its start (0,
  // 0.94); from 0.14 on it clamps to (1, 1).
  const Case cases[] = {{-1, 0, 0.94}, {0, 0, 0.94}, {0.14, 1, 1}, {0.5, 1, 1}, {2, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_NEAR(entrance::opacity(c.v), c.opacity, 1e-9);
    EXPECT_NEAR(entrance::scale(c.v), c.scale, 1e-9);
  }
  // Halfway through the window the opacity lies strictly between 0.3 and 1, so the fade is not a
  // step.
  EXPECT_GT(entrance::opacity(0.07), 0.3);
  EXPECT_LT(entrance::opacity(0.07), 1);
  // At 0 nothing is painted.
  RoundOverBannerInputs in;
  in.onClose = [] {};
  const BannerColumn column = RoundOverBanner::columnFor(in);
  auto render = [&](std::optional<double> v) {
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    ResultBanner::paint(p, QSizeF(600, 400), column, v);
    return image;
  };
  QImage black(600, 400, QImage::Format_ARGB32_Premultiplied);
  black.fill(Qt::black);
  // At v = 0 painting leaves the black image untouched. At 0.14 the result equals the paint with
  // no entrance value, so nullopt paints the settled banner.
  EXPECT_EQ(render(0.0), black);
  EXPECT_NE(render(0.14), black);
  EXPECT_EQ(render(0.14), render(std::nullopt));
}

bool regionHas(const QImage& image, const QRect& rect, QRgb want) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      // Pixels must match exactly, so a blended edge pixel does not count.
      if (image.pixel(x, y) == want) return true;
    }
  }
  return false;
}

TEST(KitResultBanners, TheShareLabelIsPaintedInTheResultColour) {
  for (int winningTeam : {0, 1}) {
    SCOPED_TRACE(winningTeam);
    RoundOverBannerInputs in;
    in.winningTeam = winningTeam;
    in.tricks = {7, 4};
    in.onShare = [] {};
    in.onClose = [] {};
    const BannerColumn column = RoundOverBanner::columnFor(in);
    QImage image(column.size().toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
      QPainter p(&image);
      // The column paints in its own coordinates, with no banner widget involved.
      column.paint(p);
    }
    const std::vector<QRectF> boxes = column.boxes();
    // boxes()[2] is the share button, since the lines run title, score, share, close.
    EXPECT_TRUE(regionHas(image, boxes[2].toAlignedRect(), teamColor(winningTeam).rgba()));
  }
}

struct Recorders {
  // The recorders are declared before the scopes that install them. They are therefore built first
  // and destroyed last, after the scopes have taken them out.
  RecordingHaptics haptics;
  RecordingTableSounds sounds;
  ScopedHaptics hapticsScope{&haptics};
  ScopedTableSounds soundsScope{&sounds};
};

TEST(KitResultBanners, ASweepBannerCelebratesOnceAcrossNewInputs) {
  struct Case {
    bool gKot;
    int winningTeam;
    std::array<int, 2> tricks;
    TableSound sound;
  };
  const Case cases[] = {{false, 0, {7, 0}, TableSound::kot}, {true, 1, {0, 7}, TableSound::gKot}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gKot);
    Recorders rec;
    FrameClock clock(FrameClock::Mode::manual);
    RoundOverBannerInputs in;
    in.kot = !c.gKot;
    in.gKot = c.gKot;
    in.winningTeam = c.winningTeam;
    in.tricks = c.tricks;
    in.onClose = [] {};
    // Entrance 0 starts the banner at the very beginning of its entrance.
    in.entrance = 0.0;
    // seededBurstRandom(3) makes the burst repeatable; this burst has 40 pieces.
    RoundOverBanner banner(in, nullptr, &clock, seededBurstRandom(3));
    banner.resize(1000, 700);
    SweepCelebration* celebration = banner.celebration();
    ASSERT_NE(celebration, nullptr);
    EXPECT_EQ(celebration->burst().size(), 40u);
    // The sound and the haptic fire exactly at 323 ms: nothing at 322, both one millisecond later.
    clock.advance(322);
    EXPECT_TRUE(rec.sounds.played.empty());
    clock.advance(1);
    EXPECT_EQ(rec.sounds.played, std::vector<TableSound>{c.sound});
    EXPECT_EQ(rec.haptics.events, std::vector<HapticKind>{HapticKind::heavyImpact});
    // A new beat and the hold after it: the same celebration, never replayed.
    for (double v : {0.2, 0.6, 1.0}) {
      // Each new input moves the entrance on and is followed by 400 ms of frames. The celebration
      // object survives setInputs, and its sound and haptic do not repeat.
      in.entrance = v;
      banner.setInputs(in);
      clock.advanceInFrames(400);
    }
    EXPECT_EQ(banner.celebration(), celebration);
    EXPECT_EQ(rec.sounds.played.size(), 1u);
    EXPECT_EQ(rec.haptics.events.size(), 1u);
    // Settled: the close button is live.
    ASSERT_NE(banner.button(Role::close), nullptr);
    // After the entrance has run, the close button is shown.
    EXPECT_FALSE(banner.button(Role::close)->isHidden());
  }
}

TEST(KitResultBanners, WhileBusyNoButtonDoesAnything) {
  FrameClock clock(FrameClock::Mode::manual);
  Counter share;
  Counter close;
  RoundOverBannerInputs round;
  round.tricks = {7, 4};
  round.onShare = share.action();
  round.onClose = close.action();
  // While busy is set, the buttons must ignore input.
  round.busy = true;
  RoundOverBanner roundBanner(round, nullptr, &clock);
  roundBanner.resize(600, 400);

  Counter share2;
  Counter primary;
  Counter secondary;
  MatchOverBannerInputs match;
  match.onShare = share2.action();
  match.onPrimary = primary.action();
  match.onSecondary = secondary.action();
  match.primaryLabel = QStringLiteral("Play Again");
  match.busy = true;
  MatchOverBanner matchBanner(match, nullptr, &clock);
  matchBanner.resize(600, 500);

  const std::vector<std::pair<ResultBanner*, Role>> presses = {
      {&roundBanner, Role::share}, {&roundBanner, Role::close}, {&matchBanner, Role::share},
      {&matchBanner, Role::primary}, {&matchBanner, Role::secondary}};
  for (const auto& [banner, role] : presses) {
    ASSERT_NE(banner->button(role), nullptr);
    // A busy button is skipped by mouse hit-testing, and even presses sent straight to it through
    // click do nothing.
    EXPECT_TRUE(banner->button(role)->testAttribute(Qt::WA_TransparentForMouseEvents));
    click(banner->button(role));
    // 200 ms of frames follow each click, so an action that fired on a later frame would also be
    // counted.
    clock.advanceInFrames(200);
  }
  EXPECT_EQ(share.count + close.count + share2.count + primary.count + secondary.count, 0);

  // Once the share is over the same buttons work.
  round.busy = false;
  // setInputs updates the same banners, so the button pointers in presses stay valid and now fire
  // once each.
  roundBanner.setInputs(round);
  match.busy = false;
  matchBanner.setInputs(match);
  for (const auto& [banner, role] : presses) {
    click(banner->button(role));
    clock.advanceInFrames(200);
  }
  EXPECT_EQ(share.count, 1);
  EXPECT_EQ(close.count, 1);
  EXPECT_EQ(share2.count, 1);
  EXPECT_EQ(primary.count, 1);
  EXPECT_EQ(secondary.count, 1);
}

TEST(KitResultBanners, TheCloseButtonIsAnAccessibleCloseAndHidesDuringTheEntrance) {
  FrameClock clock(FrameClock::Mode::manual);
  YornHandOverBannerInputs in;
  in.onClose = [] {};
  // At entrance 0.05 the close button exists but is hidden; by 0.3 it shows.
  in.entrance = 0.05;
  YornHandOverBanner banner(in, nullptr, &clock);
  ResultButton* close = banner.button(Role::close);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->accessibleName(), QStringLiteral("Close"));
  EXPECT_TRUE(close->isHidden());
  in.entrance = 0.3;
  banner.setInputs(in);
  EXPECT_EQ(banner.button(Role::close), close);  // kept across inputs
  EXPECT_FALSE(close->isHidden());
}

// Whether any of `boxes` meets any of `offs`.
bool meets(const std::vector<QRectF>& boxes, const std::vector<QRectF>& offs) {
  for (const QRectF& box : boxes) {
    for (const QRectF& off : offs) {
      if (box.intersects(off)) return true;
    }
  }
  return false;
}

QRectF unite(const std::vector<QRectF>& boxes) {
  // A null QRectF is ignored by |=, so the result is the bounding box of the inputs. An empty list
  // yields a null rect.
  QRectF out;
  for (const QRectF& box : boxes) out |= box;
  return out;
}

TEST(KitResultBanners, TheColumnKeepsOffWhatItsRoomKeepsClear) {
  FrameClock clock(FrameClock::Mode::manual);
  Counter primary;
  MatchOverBannerInputs in;
  in.onShare = [] {};
  in.onPrimary = primary.action();
  in.onSecondary = [] {};
  in.primaryLabel = QStringLiteral("Play Again");
  MatchOverBanner banner(in, nullptr, &clock);
  banner.resize(600, 700);
  // The layout with no room is the reference: centred, at design size.
  const std::vector<QRectF> centred = banner.lineBoxes();
  const QRectF column = unite(centred);
  // The column must be tall enough that cuts of 20 to 60 px into it leave part of it free.
  ASSERT_GT(column.height(), 200);
  const double top = column.top();
  const double bottom = column.bottom();

  struct Case {
    const char* what;
    std::vector<QRectF> keepOff;
    bool stays;      // centred as without a room
    bool smaller;    // shown below its design size
    bool legible;    // its text and buttons kept at their least sizes
  };
  const Case cases[] = {
      {"nothing to keep off", {}, true, false, true},
      {"seats beside the column", {QRectF(0, 300, 80, 90), QRectF(520, 300, 80, 90)}, true, false, true},
      // The own seat over the column's buttons, room enough above it.
      {"a seat under its buttons", {QRectF(260, bottom - 40, 80, 120)}, false, false, true},
      // A top seat and an own seat that leave a band a little shorter than
      // the column: the gaps and the large type give way, the rest stays.
      {"a band a little short", {QRectF(260, 0, 80, top + 20), QRectF(260, bottom - 20, 80, 120)}, false, true,
       true},
      {"a band a third short", {QRectF(260, 0, 80, top + 40), QRectF(260, bottom - 40, 80, 120)}, false, true, true},
      // A band too short even for that: the whole column alike.
      {"a short band", {QRectF(260, 0, 80, top + 60), QRectF(260, bottom - 60, 80, 120)}, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case uses the full 600 by 700 window as the room; only the keep-off rects change.
    banner.setRoom(BannerRoom{QRectF(0, 0, 600, 700), c.keepOff});
    const std::vector<QRectF> boxes = banner.lineBoxes();
    // In every case no line box may overlap any keep-off rect.
    EXPECT_FALSE(meets(boxes, c.keepOff));
    // This is an exact comparison: seats that do not touch the column leave every box where it
    // was.
    EXPECT_EQ(boxes == centred, c.stays);
    EXPECT_EQ(banner.columnScale() < 1, c.smaller);
    if (!c.stays) {
      // Moved, never sideways, and kept in the room.
      EXPECT_NEAR(unite(boxes).center().x(), column.center().x(), 0.5);
      EXPECT_TRUE(QRectF(0, 0, 600, 700).contains(unite(boxes)));
    }
    EXPECT_EQ(banner.columnLegible(), c.legible);
    // The placed boxes span the height of the shown column, scaled or not.
    EXPECT_NEAR(unite(boxes).height(), banner.shownColumn().size().height(), 1.0);
    if (c.smaller && !c.legible) {
      // When even the least sizes do not fit, the whole column scales uniformly, so its height is
      // the design height times columnScale.
      EXPECT_NEAR(unite(boxes).height(), column.height() * banner.columnScale(), 1.0);
    }
    if (c.legible) {
      // Text at 11 px at least (the spaced caption at 9), buttons 32 high
      // with 11 px labels.
      for (const BannerLine& shown : banner.shownColumn().lines) {
        SCOPED_TRACE(shown.text.toStdString());
        if (shown.kind == BannerLine::Kind::text) {
          EXPECT_GE(shown.style.size, shown.style.letterSpacing > 0 ? 9 : 11);
        } else if (shown.kind == BannerLine::Kind::button) {
          EXPECT_GE(shown.button.height.value_or(0), 32);
          EXPECT_GE(shown.button.fontSize, 11);
        }
      }
    }
    // The live buttons stand on their lines and still work.
    std::size_t line = 0;
    for (const BannerLine& shown : banner.column().lines) {
      if (shown.kind == BannerLine::Kind::button) {
        const ResultButton* button = banner.button(shown.role);
        ASSERT_NE(button, nullptr);
        // On its line's box, to the pixel (a box below its design size
        // need not have whole pixel edges).
        const QRect at = button->geometry();
        const QRectF box = boxes[line];
        EXPECT_LE(std::abs(at.left() - box.left()), 1.0);
        EXPECT_LE(std::abs(at.top() - box.top()), 1.0);
        EXPECT_LE(std::abs(at.right() + 1 - box.right()), 1.0);
        EXPECT_LE(std::abs(at.bottom() + 1 - box.bottom()), 1.0);
      }
      ++line;
    }
    const int before = primary.count;
    // After every layout the primary button still fires exactly once.
    click(banner.button(Role::primary));
    clock.advanceInFrames(200);
    EXPECT_EQ(primary.count, before + 1);
  }
  // Without the room's boxes it stands centred at its design size again.
  banner.setRoom({});
  EXPECT_EQ(banner.lineBoxes(), centred);
  EXPECT_EQ(banner.columnScale(), 1.0);
}

// Where the room lets the column move across (an empty hand), a band down
// the middle too short for it sends it beside the seats there at a larger
// size; a band that holds it at nearly its size keeps it in the middle.
TEST(KitResultBanners, AColumnThatMayMoveAcrossStandsBesideTheSeatsDownTheMiddle) {
  FrameClock clock(FrameClock::Mode::manual);
  MatchOverBannerInputs in;
  in.onShare = [] {};
  in.onPrimary = [] {};
  in.onSecondary = [] {};
  in.primaryLabel = QStringLiteral("Play Again");
  MatchOverBanner banner(in, nullptr, &clock);
  banner.resize(1000, 700);
  const QRectF column = unite(banner.lineBoxes());
  const double top = column.top();
  const double bottom = column.bottom();
  // The room is inset 8 px at both sides and at the bottom.
  const QRectF room(8, 0, 984, 692);
  // A top seat and an own seat down the middle, and seats at the sides.
  const auto seats = [&](double cut) {
    return std::vector<QRectF>{QRectF(460, 0, 80, top + cut), QRectF(460, bottom - cut, 80, 120),
                               QRectF(0, 300, 90, 90), QRectF(910, 300, 90, 90)};
  };
  struct Case {
    const char* what;
    double cut;     // how far each middle seat reaches into the centred column
    bool across;
    bool middle;    // it stays down the middle
    double least;   // its scale at least
    double most;
  };
  // kMinCentredScale is the least scale allowed while the column stays centred. With cut 60 and no
  // moving across, it shrinks in place to 0.85 or less. With across allowed, it moves beside the
  // middle seats at full size.
  const Case cases[] = {
      {"a band a little short", 0, true, true, ResultBanner::kMinCentredScale, 0.999},
      {"a short band, kept in the middle", 60, false, true, 0, 0.85},
      {"a short band, moved beside", 60, true, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<QRectF> offs = seats(c.cut);
    BannerRoom r{room, offs};
    r.across = c.across;
    banner.setRoom(r);
    const std::vector<QRectF> boxes = banner.lineBoxes();
    EXPECT_FALSE(meets(boxes, offs));
    EXPECT_TRUE(room.contains(unite(boxes)));
    // "Middle" means the centre x stays within half a pixel of the centred column's.
    EXPECT_EQ(std::abs(unite(boxes).center().x() - column.center().x()) < 0.5, c.middle);
    EXPECT_GE(banner.columnScale(), c.least);
    EXPECT_LE(banner.columnScale(), c.most);
    if (c.across) {
      // Whenever it may move across, it must keep its least sizes.
      EXPECT_TRUE(banner.columnLegible());
    }
  }
}

// A room that keeps the column centred: a column clear of what it keeps off
// stands there at its size; one that would meet the seats over or beside it
// is shown smaller on the same centre, never moved down or beside them.
TEST(KitResultBanners, AColumnKeptCentredShrinksOnItsCentre) {
  FrameClock clock(FrameClock::Mode::manual);
  MatchOverBannerInputs in;
  in.onShare = [] {};
  in.onPrimary = [] {};
  in.onSecondary = [] {};
  in.primaryLabel = QStringLiteral("Play Again");
  MatchOverBanner banner(in, nullptr, &clock);
  banner.resize(1000, 700);
  const QRectF column = unite(banner.lineBoxes());
  const QPointF centre(500, 350);
  // top and left are where the design-size column would stand around the room's centre (500, 350).
  const double top = centre.y() - column.height() / 2;
  const double left = centre.x() - column.width() / 2;
  struct Case {
    const char* what;
    std::vector<QRectF> keepOff;
    bool smaller;
  };
  const Case cases[] = {
      {"seats clear of it", {QRectF(460, 0, 80, top - 20), QRectF(0, 300, 90, 90), QRectF(910, 300, 90, 90)}, false},
      // The top seat reaches 40 into the column: smaller, where the room
      // under it would hold it moved down at its size.
      {"a top seat over it", {QRectF(460, 0, 80, top + 40), QRectF(0, 300, 90, 90), QRectF(910, 300, 90, 90)}, true},
      // Side seats reaching 30 into it across.
      {"side seats beside it", {QRectF(0, 300, left + 30, 90), QRectF(1000 - left - 30, 300, left + 30, 90)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BannerRoom room{QRectF(8, 0, 984, 692), c.keepOff};
    // stayCentred rules out moving, so a clash can only be resolved by shrinking about the same
    // centre.
    room.stayCentred = true;
    banner.setRoom(room);
    const std::vector<QRectF> boxes = banner.lineBoxes();
    EXPECT_FALSE(meets(boxes, c.keepOff));
    EXPECT_NEAR(unite(boxes).center().x(), centre.x(), 0.5);
    // The centre holds on both axes, never moved down or aside.
    EXPECT_NEAR(unite(boxes).center().y(), centre.y(), 0.5);
    EXPECT_EQ(banner.columnScale() < 1, c.smaller);
    // In every case the shrunk column keeps its least text and button sizes.
    EXPECT_TRUE(banner.columnLegible());
  }
}

TEST(KitResultBanners, ASweepKeepsItsEmblemAndContentOffWhatItsRoomKeepsClear) {
  Recorders rec;
  FrameClock clock(FrameClock::Mode::manual);
  RoundOverBannerInputs in;
  in.kot = true;
  in.tricks = {7, 0};
  in.onShare = [] {};
  in.onClose = [] {};
  RoundOverBanner banner(in, nullptr, &clock, seededBurstRandom(3));
  banner.resize(600, 500);
  // 3000 ms of frames let the entrance and the celebration settle before the emblem is measured.
  clock.advanceInFrames(3000);
  SweepCelebration* celebration = banner.celebration();
  ASSERT_NE(celebration, nullptr);
  const QRectF emblem = celebration->emblemRect();
  const QRectF content = unite(banner.lineBoxes());
  // A top seat just over the emblem and an own seat just under the content.
  const std::vector<QRectF> offs{QRectF(260, 0, 80, emblem.top() + 30), QRectF(260, content.bottom() - 30, 80, 200)};
  banner.setRoom(BannerRoom{QRectF(0, 0, 600, 500), offs});
  EXPECT_LT(banner.columnScale(), 1);
  EXPECT_FALSE(meets(banner.lineBoxes(), offs));
  EXPECT_FALSE(meets({celebration->emblemRect()}, offs));
  // The celebration takes the column's scale, so the emblem shrinks along with the content.
  EXPECT_EQ(celebration->place().scale, banner.columnScale());
  // The emblem's height scales by the same factor, to within half a pixel.
  EXPECT_NEAR(celebration->emblemRect().height(), emblem.height() * banner.columnScale(), 0.5);
  ASSERT_NE(banner.button(Role::close), nullptr);
  EXPECT_FALSE(banner.button(Role::close)->isHidden());
}

}  // namespace
}  // namespace zolv::kit_result_banners_test
