// home_shot [--size WxH] [--out DIR] [SCENE ...]
//
// Pictures the real root view (the app's window with its page stack, splash
// hand-off, tab shell, home screen and lesson) in the states worth looking
// at, each over a fresh in-memory store, by grabbing the window. Animations
// run on the kit's clock switched to manual time, so every picture shows an
// exact moment. Scenes (all by default): first-run, splash-0, splash-50,
// splash-100, home, friends, settings, demo, coach, await; and, not by
// default, lead (the lesson's first "your turn"), ruff (its card about
// ruffing, over the trick it talks about), lesson-STEP (the lesson played on
// to the step named as the log names it, such as lesson-coachKing),
// lesson-cards (every step of the lesson that shows a coach card, one
// picture each) and handoff-MS: a start with the lesson done, MS milliseconds of
// frames after the window shows (a sequence of them shows the hand-off into
// the menu's one entrance). Run it under a display (xvfb-run) or offscreen.

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

#include "engine/engine_bridge.h"
#include "home/app_objects.h"
#include "home/kavro_app.h"
#include "kavro/kavro_player_host.h"
#include "multiplayer/saved_match.h"
#include "offline/offline_match_store.h"
#include "platform/key_value_store.h"
#include "session/offline_kavro_session.h"
#include "tutorial/persistence.h"
#include "tutorial/tutorial_coach_copy.h"
#include "tutorial/tutorial_kavro_session.h"
#include "home/tutorial_screen.h"
#include "widgets/table/cut_deck.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/paint/preferences.h"
#include "widgets/chrome/splash_handoff.h"
#include "widgets/table/table_background.h"
#include "auth/auth_controller.h"
#include "profile/profile_controller.h"

namespace {

using namespace zolv;

void settle(int ms) {
  const qint64 until = QDateTime::currentMSecsSinceEpoch() + ms;
  while (QDateTime::currentMSecsSinceEpoch() < until) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The kit's frames, stepped by hand.
void frames(int count, double ms = 1000.0 / 60.0) {
  for (int i = 0; i < count; ++i) {
    FrameClock::shared()->advance(ms);
    QApplication::processEvents();
  }
}

struct Objects {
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

// A played-into offline match saved ten minutes ago.
void storeDraft(Objects& o) {
  OfflineKavroSession session(2, std::string("female_2"), std::nullopt);
  OfflineMatchDraft draft =
      offlineDraftOf(session, GameType::kavro, QDateTime::currentMSecsSinceEpoch() - 10 * 60 * 1000);
  o.offlineMatch.save(draft);
}

// The lesson's step whose log name is `name`, if any.
std::optional<TutorialBeat> beatNamed(const QString& name) {
  for (int i = 0; i <= static_cast<int>(TutorialBeat::awaitPresentation); ++i) {
    const auto beat = static_cast<TutorialBeat>(i);
    if (name.toStdString() == toString(beat)) return beat;
  }
  return std::nullopt;
}

bool shoot(const QString& scene, QSize size, const QString& dir) {
  Objects o;
  ScopedKeyValueStore scoped(&o.store);
  const bool firstRun = scene == "first-run" || scene.startsWith("splash");
  const bool handoff = scene.startsWith("handoff-");
  if (!firstRun) {
    setTutorialCompleted(o.store);
    o.userAvatar.setAvatarKey(QStringLiteral("female_2"));
    storeDraft(o);
  }
  KavroAppOptions options;
  options.store = &o.store;
  KavroApp app(o.pointers(), {}, options);
  app.resize(size);
  app.show();
  settle(50);
  if (handoff) {
    // Frames of 1/60 s from the start, as the screen shows them.
    const int ms = std::max(0, scene.mid(8).toInt());
    frames(ms * 60 / 1000);
    settle(20);
    const QString path =
        QDir(dir).filePath(QStringLiteral("%1-%2x%3.png").arg(scene).arg(size.width()).arg(size.height()));
    if (!app.grab().save(path)) {
      std::fprintf(stderr, "home_shot: cannot write %s\n", qPrintable(path));
      return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
  }
  frames(3);  // the hand-off's first frames: it looks for the logo's spade
  settle(20);
  frames(1);
  if (scene.startsWith("splash")) {
    const int percent = scene.mid(7).toInt();
    // The flight's linear time; at the very end the overlay would be gone.
    const double ms = SplashHandoff::kFlightMs * std::min(percent, 99) / 100.0;
    if (ms > 0) FrameClock::shared()->advance(ms);
    QApplication::processEvents();
  } else {
    frames(120);
  }
  MainTabShell* shell = app.shell();
  if (scene == "friends") shell->selectTab(MainTab::friends);
  if (scene == "settings") shell->selectTab(MainTab::settings);
  if (scene == "friends" || scene == "settings") frames(40);
  if (scene == "demo") {
    for (int i = 0; i < 5; ++i) shell->home()->onTitleTap();
    frames(60);
  }
  std::optional<TutorialBeat> lessonStep;
  if (scene.startsWith("lesson-")) {
    lessonStep = beatNamed(scene.mid(7));
    if (!lessonStep) {
      std::fprintf(stderr, "home_shot: no lesson step %s\n", qPrintable(scene.mid(7)));
      return false;
    }
  }
  if (scene == "coach" || scene == "await" || scene == "lead" || scene == "ruff" || lessonStep) {
    app.openTutorial(QStringLiteral("home"));
    settle(300);
    frames(60);
    auto* lesson = qobject_cast<TutorialScreen*>(app.stack()->top());
    if (lesson != nullptr && scene == "await") {
      lesson->onCoachContinue();  // "Let's go": the trump card
      settle(100);
      lesson->onCoachContinue();  // "Choose trump": the table is free
      settle(1500);
      frames(60);
    }
    if (lesson != nullptr && (scene == "lead" || scene == "ruff" || lessonStep)) {
      // Played on as the player would, up to the lesson's first lead, to
      // the card about ruffing or to the step named.
      const TutorialBeat target = lessonStep ? *lessonStep
                                  : scene == "lead" ? TutorialBeat::awaitPlay1
                                                    : TutorialBeat::coachRuff;
      for (int step = 0; step < 200 && lesson->session() != nullptr && lesson->session()->beat() != target; ++step) {
        TutorialKavroSession* session = lesson->session();
        switch (session->beat()) {
          case TutorialBeat::awaitTrump: session->act(DeclareTrumpAction{Suit::h}); break;
          case TutorialBeat::awaitPlay1: session->act(PlayCardAction{Card{Suit::s, 14}}); break;
          case TutorialBeat::awaitPlay2: session->act(PlayCardAction{Card{Suit::s, 13}}); break;
          case TutorialBeat::awaitPlay3: session->act(PlayCardAction{Card{Suit::h, 9}}); break;
          case TutorialBeat::awaitFinalCut: session->act(CutDeckAction{TutorialKavroSession::kLessonCutIndex}); break;
          case TutorialBeat::awaitPresentation: break;
          default: lesson->onCoachContinue(); break;
        }
        settle(100);
        frames(30);
      }
      settle(500);
      frames(60);
    }
  }
  settle(50);
  const QString path = QDir(dir).filePath(QStringLiteral("%1-%2x%3.png").arg(scene).arg(size.width()).arg(size.height()));
  if (!app.grab().save(path)) {
    std::fprintf(stderr, "home_shot: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QSize size(1280, 800);
  QString out = QStringLiteral(".");
  QStringList scenes;
  const QStringList args = QApplication::arguments().mid(1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == "--size" && i + 1 < args.size()) {
      const QStringList wh = args[++i].split('x');
      if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
    } else if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else {
      scenes << args[i];
    }
  }
  if (scenes.isEmpty()) {
    scenes = {"first-run", "splash-0", "splash-50", "splash-100", "home", "friends", "settings", "demo", "coach", "await"};
  }
  if (size.width() < 1 || size.height() < 1 || size.width() > 8192 || size.height() > 8192) {
    std::fprintf(stderr, "usage: home_shot [--size WxH] [--out DIR] [SCENE ...]\n");
    return 2;
  }
  if (scenes.removeAll(QStringLiteral("lesson-cards")) > 0) {
    for (int i = 0; i <= static_cast<int>(TutorialBeat::awaitPresentation); ++i) {
      const auto beat = static_cast<TutorialBeat>(i);
      if (tutorialCoachCopy(beat)) scenes << QStringLiteral("lesson-") + QString::fromStdString(toString(beat));
    }
  }
  setDefaultCutPointChooser(engineChooseCutPoint);
  FrameClock::shared()->setMode(FrameClock::Mode::manual);
  bool ok = true;
  for (const QString& scene : scenes) ok = shoot(scene, size, out) && ok;
  return ok ? 0 : 1;
}
