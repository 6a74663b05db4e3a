#pragma once

// The two controllers of one online table, kept together from the lobby to
// the end of the game: the match session controller (the protocol) and the
// voice-chat controller. The lobby makes it when the user opens a table,
// hands it to the player host when the game starts, and whichever lets go
// last ends it, once. While it lives it keeps voice presence in step with
// the table's seats, drops voice when the app is paused and lets the app exit
// only after voice has been left.
//
// `matchRouteObserver()` (widgets/chrome/page_stack.h) is the app's route observer
// through which the lobby and the hosts learn that another page covers them.

#include "multiplayer/online_match_session_controller.h"
#include "multiplayer/voice_chat_controller.h"
#include "player/table_match_controller.h"
#include "widgets/chrome/page_stack.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>

namespace zolv {

class AppLifecycle;
class VoiceChatPreference;

// What every table's controllers are built over; the shell installs one set
// at start-up.
struct MatchControllerServices {
  OnlineMatchSessionConfig session;
  VoiceChatController::Services voice;
  AppLifecycle* lifecycle = nullptr;  // none: the app's
};

// Installs the services (not owned) and returns the previous ones.
MatchControllerServices* setMatchControllerServices(MatchControllerServices* services);
MatchControllerServices* matchControllerServices();

class MatchController final : public QObject, public TableMatchController {
  Q_OBJECT

 public:
  // A session controller, then a voice controller that starts enabled as the
  // preference is now and whose mute callback reports to the session. Later
  // changes of the preference reach the voice controller through the
  // controls that change it (`voice().setEnabled`).
  // The controller belongs to itself from `end()` on (and to `parent`, if
  // any, before that).
  static MatchController* create(const VoiceChatPreference& preference, const MatchControllerServices& services,
                                 QObject* parent = nullptr);
  // Over the installed services; throws std::logic_error when none are.
  static MatchController* create(const VoiceChatPreference& preference, QObject* parent = nullptr);

  // Takes both controllers over, wires presence and the app's lifecycle.
  MatchController(std::unique_ptr<MatchSessionController> session, std::unique_ptr<VoiceChatController> voice,
                  AppLifecycle* lifecycle = nullptr, QObject* parent = nullptr);
  ~MatchController() override;

  MatchSessionController& session() const { return *session_; }
  VoiceChatController& voice() const { return *voice_; }
  bool hasEnded() const { return ended_; }

  // Once (later calls return at once): logs "MatchController.end()
  // matchId=<id>", stops following the lifecycle and the seats, leaves voice,
  // disposes voice and then the session, which with `leave` tells the server
  // the player quits (unless kicked) and with `keep` leaves the seat to wait
  // for a rejoin. The controller deletes itself later through the event
  // loop, so an owner may call this from any callback.
  void end(SeatOnDisposal seat) override;
  // The end at an exit or a closed page: the seat is kept.
  void end() { end(SeatOnDisposal::keep); }

 private:
  void updatePresence();
  void finish(SeatOnDisposal seat);

  std::unique_ptr<MatchSessionController> session_;
  std::unique_ptr<VoiceChatController> voice_;
  QPointer<AppLifecycle> lifecycle_;
  QMetaObject::Connection presence_;
  QMetaObject::Connection paused_;
  int exitHandler_ = 0;
  bool ended_ = false;
};

}  // namespace zolv
