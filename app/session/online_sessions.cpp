/*
 * Defines the constructors of the two concrete online sessions. Each only forwards its arguments
 * to OnlineSession, which builds the link and starts listening to the controller.
 */
#include "session/online_sessions.h"

namespace zolv {

OnlineKavroSession::OnlineKavroSession(MatchSessionController& controller, std::optional<std::string> inviteCode,
                                       std::string matchId, int seat, QObject* parent)
    : OnlineSession(controller, std::move(inviteCode), std::move(matchId), seat, parent) {}

OnlineYornSession::OnlineYornSession(MatchSessionController& controller, std::optional<std::string> inviteCode,
                                     std::string matchId, int seat, QObject* parent)
    : OnlineSession(controller, std::move(inviteCode), std::move(matchId), seat, parent) {}

}  // namespace zolv
