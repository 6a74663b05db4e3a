#include "player/yorn_session_player_port.h"

namespace zolv {

void YornSessionPlayerPort::send(const PlayerAction& action) {
  // An online session forwards to its controller.
  if (const auto* kavro = dynamic_cast<const DeclareKavroAction*>(&action)) {
    session_.declareKavro(kavro->suit());
  } else if (dynamic_cast<const PassBidAction*>(&action)) {
    session_.passBid();
  } else if (const auto* bid = dynamic_cast<const PlaceBidAction*>(&action)) {
    session_.placeBid(bid->amount());
  } else if (const auto* cut = dynamic_cast<const CutDeckAction*>(&action)) {
    session_.cutDeck(cut->cutIndex());
  } else if (const auto* play = dynamic_cast<const PlayCardAction*>(&action)) {
    session_.playCard(play->card());
  }
  // The four-player trump actions have no place at this table.
}

}  // namespace zolv
