#include "offline_table.h"

#include "app_window_lifecycle.h"
#include "single_instance.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <functional>
#include <iostream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <map>
#include <memory>
#include <set>

#include "engine/round.h"
#include "home/kavro_app.h"
#include "home/window_placement.h"
#include "home/window_probe.h"
#include "kavro/kavro_player_host.h"
#include "offline/offline_match_store.h"
#include "platform/app_lifecycle.h"
#include "player/beat_scheduler.h"
#include "player/event_player.h"
#include "kavro/player_game_screen.h"
#include "player/presented_state.h"
#include "session/avatar_catalog.h"
#include "widgets/paint/cache_census.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/cut_deck.h"
#include "widgets/table/locator_keys.h"
#include "widgets/table/result_banners.h"
#include "widgets/table/trump_prompt.h"
#include "widgets/paint/table_speed.h"
#include "yorn/widgets/bid_panel.h"
#include "yorn/widgets/kavro_prompt.h"
#include "yorn/widgets/yorn_result_banners.h"
#include "yorn/yorn_player_host.h"
#include "yorn/yorn_player_game_screen.h"
#include "engine/yorn/round.h"
#include "widgets/chrome/chrome_buttons.h"

namespace zolv {

namespace {

const std::map<QString, TableBackgroundStyle> kBackgrounds{
    {"black", TableBackgroundStyle::black},
    {"green", TableBackgroundStyle::greenFelt},
    {"red", TableBackgroundStyle::redFelt},
    {"engraved", TableBackgroundStyle::engravedSuits},
};

// A phase is pictured once it has stood this long (its entrance settled).
constexpr qint64 kShotSettleMs = 700;
// A beat may be shorter than a prompt's entrance: it is pictured early
// (the six-player bid beats at once, they are the shortest).
constexpr qint64 kBeatShotMs = 120;
constexpr qint64 kShortBeatShotMs = 0;
// A prompt is answered once it has stood this long.
constexpr qint64 kActSettleMs = 450;
constexpr int kAutoplayTickMs = 40;

void click(QWidget* target, QPointF local, Qt::MouseButton button = Qt::LeftButton) {
  if (target == nullptr) return;
  const QPointF global = target->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// A short vertical drag: the cut overlay cuts where a slide ends, a still
// press in the middle of the deck does nothing.
void drag(QWidget* target, QPointF from, QPointF to) {
  if (target == nullptr) return;
  QMouseEvent press(QEvent::MouseButtonPress, from, target->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent move(QEvent::MouseMove, to, target->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, to, target->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// The window: closing it is an exit request (the open match is saved by the
// exit handlers, at most 2 s) and ends the app; it is not the table's quit.
class TableWindow : public QWidget {
 public:
  TableWindow() {
    setWindowTitle("Zolv");
    new AppWindowLifecycle(this, appLifecycle());
  }

  void resizeEvent(QResizeEvent*) override {
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
  }
};

// Plays the local seat through a table's own widgets and pictures each phase
// when it first shows; each game says what phase its screen is in and how
// the local seat answers it.
class Autoplay : public QObject {
 public:
  Autoplay(QWidget* window, bool act, std::optional<QString> shotsDir, qint64 beatShotMs)
      : window_(window), act_(act), shots_(std::move(shotsDir)), beatShotMs_(beatShotMs) {
    onMatchOver_ = [this] { window_->close(); };
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_.start(kAutoplayTickMs);
  }

 public:
  // What happens once a played match is over (default: the window closes).
  void setOnMatchOver(std::function<void()> action) { onMatchOver_ = std::move(action); }

 protected:
  struct Phase {
    QString name;
    bool beat = false;      // pictured early, since beats are short
    bool answered = true;   // a beat the local seat still ends (a hold)
  };
  // None while the table shows nothing worth a picture or an answer.
  virtual std::optional<Phase> phase() = 0;
  virtual void answer(const QString& phase) = 0;

  // A short vertical slide on the deck: the cut overlay cuts where a slide
  // ends, a still press in the middle of the deck does nothing.
  static void cutDeck(CutDeckOverlay& overlay) {
    QWidget* deck = overlay.deckBox();
    drag(deck, QPointF(deck->width() / 2.0, deck->height() * 0.3), QPointF(deck->width() / 2.0, deck->height() / 2.0));
  }
  // A first tap picks the card up, a second plays it (the second is ignored
  // by a hand that plays on the first).
  static void playCard(QWidget& screen, QWidget* hand, std::optional<QPoint> at) {
    if (hand == nullptr || !at) return;
    click(hand, hand->mapFrom(&screen, *at));
    click(hand, hand->mapFrom(&screen, *at));
  }

 private:
  void tick() {
    const std::optional<Phase> now = phase();
    const std::optional<QString> name = now ? std::optional<QString>(now->name) : std::nullopt;
    if (name != phase_) {
      phase_ = name;
      since_ = tableMs();
    }
    if (!now) return;
    const qint64 stood = tableMs() - since_;
    if (shots_ && stood >= (now->beat ? beatShotMs_ : kShotSettleMs) && !shot_.contains(now->name)) {
      shot_.insert(now->name);
      const QString path = QDir(*shots_).filePath(now->name + ".png");
      // The screen's real pixels: what the window system composited.
      if (QScreen* screen = window_->screen()) {
        screen->grabWindow(window_->winId()).save(path);
      } else {
        window_->grab().save(path);
      }
      std::cout << "shot: " << path.toStdString() << std::endl;
    }
    if (now->name == "match-end" && (!shots_ || shot_.contains(now->name))) {
      if (act_ && !done_) {
        done_ = true;
        std::cout << "match over" << std::endl;
        onMatchOver_();
      }
      return;
    }
    if (!act_ || (now->beat && !now->answered) || stood < kActSettleMs || (shots_ && !shot_.contains(now->name))) {
      return;
    }
    answer(now->name);
    since_ = tableMs();
  }

  // The table's time, so that the settling waits keep pace with its speed.
  static qint64 tableMs() { return static_cast<qint64>(FrameClock::shared()->now()); }

  QWidget* window_;
  std::function<void()> onMatchOver_;
  bool act_;
  std::optional<QString> shots_;
  qint64 beatShotMs_;
  QTimer timer_;
  std::optional<QString> phase_;
  qint64 since_ = 0;
  std::set<QString> shot_;
  bool done_ = false;
};

// The four-player table as present_harness's scripted player plays it: cut,
// the first allowed suit, the first legal card.
class KavroAutoplay final : public Autoplay {
 public:
  KavroAutoplay(QWidget* window, KavroPlayerHost* host, bool act, std::optional<QString> shotsDir)
      : Autoplay(window, act, std::move(shotsDir), kBeatShotMs), host_(host) {}

 private:
  PlayerGameScreen* screen() const { return host_ ? host_->gameScreen() : nullptr; }

  std::optional<Phase> phase() override {
    if (screen() == nullptr) return std::nullopt;
    const KavroScreenDecisions& d = screen()->decisions();
    if (d.ownCut && screen()->cutOverlay() != nullptr) return Phase{"cut"};
    if (d.trumpChoice && screen()->trumpPrompt() != nullptr) return Phase{"trump"};
    if (d.handEnabled) return Phase{"playing"};
    if (d.play && d.play->kind == PlayKind::trickWon) return Phase{"trick", true, false};
    // Another seat's cut replayed, then the deal it hands on to: the table
    // is never empty between them, at any speed.
    if (d.cutReplay) return Phase{"cut-replay", true, false};
    if (d.play && d.play->kind == PlayKind::dealBurst) return Phase{"deal", true, false};
    if (d.holdBeat && !d.matchEndsWithRound) return Phase{"round-end", true, false};
    if (d.matchOverAtRest) return Phase{"match-end"};
    return std::nullopt;
  }

  void answer(const QString& phase) override {
    PlayerGameScreen& table = *screen();
    const KavroScreenDecisions& d = table.decisions();
    if (phase == "cut") {
      cutDeck(*table.cutOverlay());
    } else if (phase == "trump") {
      TrumpPrompt* prompt = table.trumpPrompt();
      const std::vector<Suit> suits =
          table.port().allowedTrumpSuits().value_or(std::vector<Suit>(std::begin(kAllSuits), std::end(kAllSuits)));
      if (const auto center = LocatorRegistry::instance().globalCenter(prompt->slotKey(suits.front()))) {
        click(prompt, prompt->mapFromGlobal(*center));
      }
    } else if (phase == "playing" && !d.legalCards.empty()) {
      playCard(table, table.handWidget(), table.handCardCenter(d.legalCards.front()));
    }
  }

  QPointer<KavroPlayerHost> host_;
};

// The six-player table played the same way: the lowest bid it may (so hands
// are played, not passed out), the first suit as trump, the first legal card.
class YornAutoplay final : public Autoplay {
 public:
  YornAutoplay(QWidget* window, YornPlayerHost* host, bool act, std::optional<QString> shotsDir)
      : Autoplay(window, act, std::move(shotsDir), kShortBeatShotMs), host_(host) {}

 private:
  YornPlayerGameScreen* screen() const { return host_ ? host_->gameScreen() : nullptr; }

  std::optional<Phase> phase() override {
    if (screen() == nullptr) return std::nullopt;
    const YornScreenDecisions& d = screen()->decisions();
    if (d.ownCut && screen()->cutOverlay() != nullptr) return Phase{"cut"};
    if (d.ownBid && screen()->bidPanel() != nullptr) return Phase{"bid-mine"};
    if (d.play && d.play->kind == YornPlayKind::bidMade) return Phase{"bid-other", true, false};
    if (d.ownTrumpPick && screen()->kavroPrompt() != nullptr) return Phase{"trump"};
    if (d.handEnabled) return Phase{"playing"};
    if (d.play && d.play->kind == YornPlayKind::trickWon) return Phase{"trick", true, false};
    if (d.cutReplay) return Phase{"cut-replay", true, false};
    if (d.play && d.play->kind == YornPlayKind::handStarted) return Phase{"deal", true, false};
    // The banner's continue button ends the hold.
    if (d.holdBeat) return Phase{"hand-end", true, true};
    if (d.matchOverAtRest) return Phase{"match-end"};
    return std::nullopt;
  }

  void answer(const QString& phase) override {
    YornPlayerGameScreen& table = *screen();
    const YornScreenDecisions& d = table.decisions();
    if (phase == "cut") {
      cutDeck(*table.cutOverlay());
    } else if (phase == "bid-mine") {
      BidPanel* panel = table.bidPanel();
      QWidget* button = panel->values().canBid ? static_cast<QWidget*>(panel->bidButton())
                                               : static_cast<QWidget*>(panel->passButton());
      if (button != nullptr) click(button, QPointF(button->width() / 2.0, button->height() / 2.0));
    } else if (phase == "trump") {
      YornKavroPrompt* prompt = table.kavroPrompt();
      if (const auto center = LocatorRegistry::instance().globalCenter(prompt->slotKey(Suit::s))) {
        click(prompt, prompt->mapFromGlobal(*center));
      }
    } else if (phase == "hand-end") {
      table.eventPlayer().finishBeat();
    } else if (phase == "playing" && !d.legalCards.empty()) {
      playCard(table, table.handWidget(), table.handCardCenter(d.legalCards.front()));
    }
  }

  QPointer<YornPlayerHost> host_;
};

// The memory the process holds in RAM (Linux; none elsewhere).
std::optional<qint64> residentKilobytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("VmRSS:")) continue;
    bool ok = false;
    const qint64 kb = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
    if (ok) return kb;
  }
  return std::nullopt;
}

std::optional<double> positiveNumber(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !(value > 0) || value > 1000) return std::nullopt;
  return value;
}

}  // namespace

QString appHelpText() {
  return QStringLiteral(
      "usage: app [--offline kavro|yorn [options]] [--help]\n"
      "\n"
      "Without options the app opens its home screen.\n"
      "\n"
      "  --offline kavro   play an offline 2v2 match against the computer players\n"
      "  --offline yorn    play an offline 3v3 match against the computer players\n"
      "  --level N         the computer players' level: 1, 2 or 3 (default 3)\n"
      "  --resume          continue the stored offline match (a new one when none is stored)\n"
      "  --background S    the table: black, green, red or engraved (default green)\n"
      "  --size WxH        the window's size in logical pixels (default 1280x800,\n"
      "                    shrunk to fit a smaller screen, centred)\n"
      "  --speed F         the table's speed factor, every beat and animation (default 1)\n"
      "  --autoplay        play the local seat through the table's own widgets\n"
      "  --matches N       with --autoplay: play N whole matches one after another in\n"
      "                    the same window, telling the memory in use after each\n"
      "  --shots DIR       save a picture of each phase into DIR when it first shows,\n"
      "                    named after it: cut, trump, playing, trick, cut-replay,\n"
      "                    deal, match-end; round-end (2v2); bid-mine, bid-other,\n"
      "                    hand-end (3v3)\n"
      "  --help            show this text\n");
}

AppCommand parseAppCommand(const QStringList& arguments) {
  OfflineTableOptions options;
  bool offline = false;
  bool tableOption = false;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString arg = arguments[i];
    const auto value = [&]() -> std::optional<QString> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    if (arg == "--help" || arg == "-h") return ShowHelp{};
    if (arg == "--offline") {
      const auto game = value();
      if (!game || (*game != "kavro" && *game != "yorn")) return UsageError{"--offline must be kavro or yorn"};
      options.game = *game;
      offline = true;
    } else if (arg == "--level") {
      const auto text = value();
      bool ok = false;
      const int level = text ? text->toInt(&ok) : 0;
      if (!ok || level < 1 || level > 3) return UsageError{"--level must be 1, 2 or 3"};
      options.level = level;
      tableOption = true;
    } else if (arg == "--resume") {
      options.resume = true;
      tableOption = true;
    } else if (arg == "--background") {
      const auto text = value();
      if (!text || !kBackgrounds.contains(*text)) return UsageError{"--background must be black, green, red or engraved"};
      options.background = kBackgrounds.at(*text);
      tableOption = true;
    } else if (arg == "--size") {
      const auto text = value();
      const QStringList parts = text ? text->split('x') : QStringList();
      bool okW = false;
      bool okH = false;
      const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
      const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
      if (!okW || !okH || w < 320 || h < 320 || w > 8000 || h > 8000) {
        return UsageError{"--size must be WxH, each from 320 to 8000"};
      }
      options.size = QSize(w, h);
      tableOption = true;
    } else if (arg == "--speed") {
      const auto text = value();
      const auto speed = text ? positiveNumber(*text) : std::nullopt;
      if (!speed) return UsageError{"--speed must be a number above 0 and at most 1000"};
      options.speed = *speed;
      tableOption = true;
    } else if (arg == "--autoplay") {
      options.autoplay = true;
      tableOption = true;
    } else if (arg == "--matches") {
      const auto text = value();
      bool ok = false;
      const int matches = text ? text->toInt(&ok) : 0;
      if (!ok || matches < 1 || matches > 1000) return UsageError{"--matches must be 1 to 1000"};
      options.matches = matches;
      tableOption = true;
    } else if (arg == "--shots") {
      const auto text = value();
      if (!text || text->isEmpty()) return UsageError{"--shots needs a folder"};
      options.shotsDir = *text;
      tableOption = true;
    } else if (!arg.startsWith(u'-') && isHandableLink(arg)) {
      // A link the app was started with; the shell's link source takes it.
    } else {
      // Echoed short and escaped: a link of any length or content may come
      // from a web page through the URL scheme.
      return UsageError{"unknown option " + shortEcho(arg) + " (see --help)"};
    }
  }
  if (options.matches > 1 && !options.autoplay) return UsageError{"--matches needs --autoplay"};
  if (!offline) {
    if (tableOption) return UsageError{"table options need --offline kavro or --offline yorn"};
    return ShowHome{};
  }
  return options;
}

PlayerHostInputs tableToolInputs(const OfflineTableOptions& options, OfflineMatchStore& store) {
  PlayerHostInputs inputs;
  inputs.offlineStore = &store;
  inputs.aiLevel = options.level;
  if (options.resume) {
    const GameType wanted = options.game == "yorn" ? GameType::yorn : GameType::kavro;
    if (store.draft() && store.draft()->gameType == wanted) {
      inputs.offlineDraft = store.draft();
      inputs.aiLevel = store.draft()->aiLevel;
    } else {
      std::cerr << "no stored " << (wanted == GameType::yorn ? "3v3" : "2v2") << " match; starting a new one\n";
    }
  }
  inputs.tableBackground = options.background;
  // The player's own seat shows the avatar chosen in this data folder, as
  // at a table opened from home (the catalogue's first one while none is).
  UserAvatarPreference avatar;
  avatar.load().onFailed([](const std::exception& e) { qWarning() << "preferences: loading the avatar failed:" << e.what(); });
  const std::string avatarId = avatar.avatarKey().toStdString();
  inputs.userAvatarAsset = QString::fromStdString(avatarCatalogAssetPath(avatarId));
  inputs.userAvatarId = avatarId;
  return inputs;
}

int runOfflineTable(const OfflineTableOptions& options, SoundPreference* sound) {
  if (options.shotsDir && !QDir().mkpath(*options.shotsDir)) {
    std::cerr << "cannot create " << options.shotsDir->toStdString() << "\n";
    return 2;
  }
  OfflineMatchStore store;
  store.load().waitForFinished();
  PlayerHostInputs inputs = tableToolInputs(options, store);
  // The table's one speed: the frame clock runs `speed` times faster, and
  // with it every animation, every wait on the clock and every beat.
  setTableSpeed(options.speed);
  FrameClockBeatScheduler scheduler;
  inputs.scheduler = &scheduler;

  OfflineExitFlush exitFlush(appLifecycle(), store);
  TableWindow window;
  if (sound != nullptr) SoundScope::provide(&window, sound);
  // The window the home screen would open: 1280x800 with its frame shrunk to
  // the screen, not below the smallest window, centred; or exactly the size
  // asked for.
  if (options.size) {
    window.resize(*options.size);
  } else {
    placeAsFirstWindow(window, QSize(KavroApp::kDefaultWidth, KavroApp::kDefaultHeight),
                       QSize(KavroApp::kMinimumWidth, KavroApp::kMinimumHeight));
  }
  QPointer<PlayerHost> host;
  std::unique_ptr<Autoplay> autoplay;
  const bool driven = options.autoplay || options.shotsDir;
  int played = 0;
  // One match: a new host over the window (the first may resume the stored
  // match), with its autoplay when driven.
  std::function<void()> startMatch;
  startMatch = [&] {
    PlayerHostInputs each = inputs;
    if (played > 0) each.offlineDraft.reset();
    each.onExit = [&window] { window.close(); };
    if (options.game == "yorn") {
      auto* yornHost = new YornPlayerHost(std::move(each), nullptr, &window);
      if (driven) autoplay = std::make_unique<YornAutoplay>(&window, yornHost, options.autoplay, options.shotsDir);
      host = yornHost;
    } else {
      auto* kavroHost = new KavroPlayerHost(std::move(each), nullptr, &window);
      if (driven) autoplay = std::make_unique<KavroAutoplay>(&window, kavroHost, options.autoplay, options.shotsDir);
      host = kavroHost;
    }
    if (autoplay && options.matches > 1) {
      autoplay->setOnMatchOver([&] {
        ++played;
        std::cout << "match " << played << " of " << options.matches << " over";
        if (const std::optional<qint64> rss = residentKilobytes()) std::cout << ", resident " << *rss << " kB";
#if defined(__GLIBC__)
        const struct mallinfo2 heap = mallinfo2();
        std::cout << ", heap in use " << (heap.uordblks + heap.hblkhd) / 1024 << " kB of " << (heap.arena + heap.hblkhd) / 1024
                  << " kB";
#endif
        std::cout << "\n  caches: " << cache_census::summary().toStdString() << std::endl;
        if (played >= options.matches) {
          window.close();
          return;
        }
        // Not from inside the autoplay's own tick: the next event turn
        // replaces the host and its autoplay.
        QTimer::singleShot(0, &window, [&] {
          autoplay.reset();
          delete host.data();
          startMatch();
        });
      });
    }
    host->setGeometry(window.rect());
    host->show();
    host->setFocus();
  };
  startMatch();
  window.show();
  installWindowProbe(&window);
  const int status = QApplication::exec();
  autoplay.reset();
  delete host.data();  // tears down while the store is alive
  return status;
}

}  // namespace zolv
