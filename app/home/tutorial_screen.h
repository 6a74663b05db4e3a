#pragma once

// The guided lesson's page: the scripted four-player session played on the
// real table (a four-player host over it), with the coach card laid over the
// table whenever the lesson's current step has coach copy. The coach's button
// moves the lesson on; "Finish" on the last card, or the skip link on the
// first, stores the completed flag and reports the end; quitting the table
// reports it as not completed. The end is reported once.

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

#include "platform/key_value_store.h"
#include "tutorial/tutorial_kavro_session.h"

namespace zolv {

class BeatScheduler;
class KavroPlayerHost;
class TableBackgroundPreference;
class TutorialCoach;
class UserAvatarPreference;

class TutorialScreen : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kCaption = QStringLiteral("How to play");

  // `store` keeps the completed flag (the app's store when none); `scheduler`
  // times the table's beats (real time when none).
  TutorialScreen(TableBackgroundPreference& tableBackground, UserAvatarPreference& userAvatar,
                 std::function<void()> onDone, QWidget* parent = nullptr, BeatScheduler* scheduler = nullptr,
                 KeyValueStore* store = nullptr);
  ~TutorialScreen() override;

  // The lesson (owned by the host), while the host holds it.
  TutorialKavroSession* session() const { return session_; }
  KavroPlayerHost* host() const { return host_; }
  // The coach card shown now, if any.
  TutorialCoach* coach() const { return coach_; }
  bool hasLeft() const { return left_; }
  // Whether the player went through the lesson or skipped it (not quit it).
  bool completed() const { return completed_; }

  void onCoachContinue();
  void onSkip();
  // Ends the lesson as not completed (the table's quit does the same).
  void quitLesson() { leave(false); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onSession();
  // Shows the coach card where it leaves the trick it talks about in view.
  void focusCoach();
  void leave(bool completed);

  KeyValueStore* store_;
  std::function<void()> onDone_;
  QPointer<TutorialKavroSession> session_;
  KavroPlayerHost* host_ = nullptr;
  TutorialCoach* coach_ = nullptr;
  QPointer<QWidget> watchedScreen_;  // the table whose menu the card steps aside for
  QPointer<QObject> watchedCut_;     // the cut overlay whose panel the card keeps beside it
  QPointer<QObject> watchedHand_;    // the hand whose cards the card keeps off
  std::optional<TutorialBeat> coachBeat_;
  QMetaObject::Connection sessionConnection_;
  bool left_ = false;
  bool completed_ = false;
};

}  // namespace zolv
