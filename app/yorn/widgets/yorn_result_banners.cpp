/*
 * Builds the two six-player result banners as columns for the shared ResultBanner. Each setInputs
 * stores its inputs, builds a column with the static columnFor, derives the actions from that
 * column and the callbacks, and hands both to setColumn. The constructors go through setInputs, so
 * a banner is filled in from the start. The hand-over banner words the hand from the viewer's
 * team, which is the parity of the viewer's seat. The match-over banner shows the win or loss
 * heading, its buttons and the winning team's names.
 */
#include "yorn/widgets/yorn_result_banners.h"

#include <QStringList>

#include <utility>

#include "widgets/paint/theme.h"
#include "session/bot_avatar.h"
#include "yorn/widgets/ledger_panel.h"

namespace zolv {

YornHandOverBanner::YornHandOverBanner(YornHandOverBannerInputs inputs, QWidget* parent, FrameClock* clock)
    : ResultBanner(parent, clock) {
  setInputs(std::move(inputs));
}

QString YornHandOverBanner::detailLine(const HandOverInfo& info, int viewerSeat) {
  // An empty bidderSucceeded means the auction died, so there is no bid to describe.
  if (!info.bidderSucceeded) return QStringLiteral("No one bid \u2014 dealers get 1");
  // The team is the seat's parity, and the viewer's tricks come first: for seat 3 with tricksWon
  // {5, 7}, us is 1 and the line reads "7–5".
  const int us = viewerSeat & 1;
  const QString tricks = QString::number(info.tricksWon[static_cast<std::size_t>(us)]) + QStringLiteral("\u2013") +
                         QString::number(info.tricksWon[static_cast<std::size_t>(1 - us)]);
  // A hand with a bid carries its bidder and amount; a payload without them
  // still reads as a sentence rather than "null".
  const QString bidder = info.bidderLabel.value_or(QString());
  const QString amount = info.bidAmount ? QString::number(*info.bidAmount) : QString();
  return bidder + QStringLiteral(" bid ") + amount +
         (*info.bidderSucceeded ? QStringLiteral(" and made it (") : QStringLiteral(" and fell short (")) + tricks +
         QStringLiteral(")");
}

BannerColumn YornHandOverBanner::columnFor(const YornHandOverBannerInputs& inputs) {
  // The hand is ours when the awarded team equals the viewer's seat parity. The caption, the
  // effect line and the buttons all take this one colour.
  const bool ours = (inputs.viewerSeat & 1) == inputs.info.awardedTeam;
  const QColor color = banner::resultColor(ours);
  BannerColumn column;
  banner::append(column, banner::text(ours ? QStringLiteral("GOOD FOR US") : QStringLiteral("BAD FOR US"),
                                      banner::TextRole::caption, color));
  banner::append(column, banner::text(handEffectCopy(ours, inputs.info.awardedLeads, inputs.info.points),
                                      banner::TextRole::effect, color));
  banner::append(column, banner::text(detailLine(inputs.info, inputs.viewerSeat), banner::TextRole::detail,
                                      QColor::fromRgba(palette::textSecondary)));
  // A share button is added only when an onShare callback is set.
  banner::appendShareAndClose(column, static_cast<bool>(inputs.onShare), color);
  return column;
}

void YornHandOverBanner::setInputs(YornHandOverBannerInputs inputs) {
  inputs_ = std::move(inputs);
  BannerColumn column = columnFor(inputs_);
  // The actions are built from the finished column together with the share and close callbacks.
  // They are passed with the entrance progress and the busy flag.
  std::vector<BannerAction> actions = banner::actionsFor(column, inputs_.onShare, inputs_.onClose);
  setColumn(std::move(column), std::move(actions), inputs_.entrance, inputs_.busy);
}

YornMatchOverBanner::YornMatchOverBanner(YornMatchOverBannerInputs inputs, QWidget* parent, FrameClock* clock)
    : ResultBanner(parent, clock) {
  setInputs(std::move(inputs));
}

std::optional<QString> YornMatchOverBanner::nameFor(const yorn::MatchState& match, int seat) {
  for (const PlayerInfo& player : match.players) {
    // The first player listed at the seat wins. The shown name goes through shownPlayerName with
    // the bot flag.
    if (player.seat == seat) return QString::fromStdString(shownPlayerName(player.name, player.isBot));
  }
  return std::nullopt;
}

QString YornMatchOverBanner::winnersLine(const yorn::MatchState& match) {
  if (!match.winner) return {};
  QStringList names;
  // Winner 1 walks the odd seats 1, 3 and 5, and any other winner value walks 0, 2 and 4. Seats
  // with no player are skipped, so the line may hold fewer than three names.
  for (int seat = *match.winner == 1 ? 1 : 0; seat < 6; seat += 2) {
    if (std::optional<QString> name = nameFor(match, seat)) names << *name;
  }
  return names.join(QStringLiteral(", "));
}

BannerColumn YornMatchOverBanner::columnFor(const YornMatchOverBannerInputs& inputs) {
  // A finished match always has a winner; one without (only a malformed
  // payload from outside) is shown as lost rather than read.
  const bool won = inputs.match.winner.has_value() && *inputs.match.winner == (inputs.viewerSeat & 1);
  BannerColumn column;
  banner::appendMatchHeading(column, won);
  banner::append(column, banner::text(won ? QStringLiteral("You reached 50 first") : QStringLiteral("They reached 50 first"),
                                      banner::TextRole::reached, QColor::fromRgba(palette::textPrimary)));
  banner::appendMatchButtons(column, banner::resultColor(won), inputs.primaryLabel,
                             static_cast<bool>(inputs.onSecondary));
  const QString winners = winnersLine(inputs.match);
  // No winners line is added when no name was found.
  if (!winners.isEmpty()) {
    banner::append(column, banner::text(winners, banner::TextRole::winners, QColor::fromRgba(palette::textSecondary)));
  }
  return column;
}

void YornMatchOverBanner::setInputs(YornMatchOverBannerInputs inputs) {
  inputs_ = std::move(inputs);
  BannerColumn column = columnFor(inputs_);
  std::vector<BannerAction> actions =
      banner::actionsFor(column, inputs_.onShare, {}, inputs_.onPrimary, inputs_.onSecondary);
  // The match-over banner has no close action and no entrance progress. Its buttons are share,
  // primary and secondary.
  setColumn(std::move(column), std::move(actions), std::nullopt, inputs_.busy);
}

}  // namespace zolv
