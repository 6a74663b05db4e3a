#pragma once

// The six-player result banners: YornHandOverBanner at the end of each hand
// ("GOOD FOR US" / "BAD FOR US", the ledger line, the bid line) and
// YornMatchOverBanner at the end of the match. They are columns of the
// shared result banner (widgets/result_banners).

#include <QString>

#include <array>
#include <optional>

#include "engine/yorn/types.h"
#include "widgets/table/result_banners.h"

namespace zolv {

class FrameClock;

// The result of one six-player hand as the banner shows it.
struct HandOverInfo {
  int awardedTeam = 0;
  int points = 0;
  std::optional<bool> bidderSucceeded;  // none: nobody bid
  std::optional<QString> bidderLabel;
  std::optional<int> bidAmount;
  std::array<int, 2> tricksWon{};  // by team
  bool awardedLeads = false;       // the awarded team leads the ledger after the hand
};

struct YornHandOverBannerInputs {
  HandOverInfo info;
  int viewerSeat = 0;
  std::optional<double> entrance;
  BannerAction onShare;  // empty: no share button
  BannerAction onClose;  // the screen's "continue"
  bool busy = false;
};

class YornHandOverBanner : public ResultBanner {
  Q_OBJECT

 public:
  explicit YornHandOverBanner(YornHandOverBannerInputs inputs, QWidget* parent = nullptr,
                              FrameClock* clock = nullptr);
  void setInputs(YornHandOverBannerInputs inputs);
  static BannerColumn columnFor(const YornHandOverBannerInputs& inputs);
  // "No one bid — dealers get 1", or the bid line with the tricks.
  static QString detailLine(const HandOverInfo& info, int viewerSeat);

 private:
  YornHandOverBannerInputs inputs_;
};

struct YornMatchOverBannerInputs {
  yorn::MatchState match;
  int viewerSeat = 0;
  BannerAction onPrimary;
  BannerAction onSecondary;  // empty: no "Back to Home"
  BannerAction onShare;
  bool busy = false;
  QString primaryLabel;
};

class YornMatchOverBanner : public ResultBanner {
  Q_OBJECT

 public:
  explicit YornMatchOverBanner(YornMatchOverBannerInputs inputs, QWidget* parent = nullptr,
                               FrameClock* clock = nullptr);
  void setInputs(YornMatchOverBannerInputs inputs);
  static BannerColumn columnFor(const YornMatchOverBannerInputs& inputs);
  // The name of the match's player at `seat`: the first with that seat.
  static std::optional<QString> nameFor(const yorn::MatchState& match, int seat);
  // The winning team's names, "" when none is found (or no winner is set).
  static QString winnersLine(const yorn::MatchState& match);

 private:
  YornMatchOverBannerInputs inputs_;
};

}  // namespace zolv
