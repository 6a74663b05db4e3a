#pragma once

// The "Continue Playing" page: the unfinished offline match and the
// remembered online tables, one card each; the card the player taps goes to
// the caller, which opens it. The page neither opens games nor changes the
// store, and it lists the tables again whenever the store notifies.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/types.h"
#include "multiplayer/saved_match.h"
#include "offline/offline_match_store.h"
#include "widgets/paint/blur_effects.h"

class QLabel;
class QVBoxLayout;

namespace zolv {

class FrameClock;
template <typename T>
class EasedValue;

// What one card says.
struct RecentCardContent {
  GameType mode = GameType::kavro;
  std::vector<QString> lines;  // under the title: code, seat, joined; or the offline age
  bool codeLine = false;       // the first line is an invite code (letter-spaced)

  QString title() const { return mode == GameType::yorn ? QStringLiteral("3v3") : QStringLiteral("2v2"); }
  bool biddingChip() const { return mode == GameType::yorn; }
};

// "Joined just now" or "Joined " + the age text.
QString recentJoinedLabel(std::int64_t savedAt, std::int64_t now);
RecentCardContent recentTableContent(const SavedMatch& match, std::int64_t now);
RecentCardContent offlineDraftContent(const OfflineMatchDraft& draft, std::int64_t now);

// A card's look at one moment.
struct RecentCardLook {
  bool pressed = false;
  bool hovered = false;
  double scale = 1;          // 0.985 pressed, eased
  double pressProgress = 0;  // the glass between rest (0) and pressed (1), eased
};

// One tappable card (a table or the offline match).
class RecentMatchCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 104;
  static constexpr double kRadius = 14;
  static constexpr double kPressedScale = 0.985;

  RecentMatchCard(RecentCardContent content, std::function<void()> onTap, QWidget* parent = nullptr,
                  FrameClock* clock = nullptr);
  ~RecentMatchCard() override;

  const RecentCardContent& content() const { return content_; }
  bool isPressed() const { return pressed_; }
  bool isHovered() const { return hovered_; }
  RecentCardLook look() const;
  // Blurs computed by this card so far.
  std::uint64_t ownBlurs() const { return ownBlurs_; }

  // Paints the card filling `size` at the painter's origin; the glass blurs
  // what is already painted behind it.
  static void paint(QPainter& painter, QSizeF size, const RecentCardContent& content, const RecentCardLook& look,
                    blur::BackdropBlurCache* cache = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void setPressed(bool value);
  void setHovered(bool value);

  RecentCardContent content_;
  std::function<void()> onTap_;
  bool pressed_ = false;
  bool hovered_ = false;
  std::unique_ptr<EasedValue<double>> scale_;
  std::unique_ptr<EasedValue<double>> glass_;
  blur::BackdropBlurCache blurCache_;
  std::uint64_t ownBlurs_ = 0;
};

struct RecentMatchesInputs {
  LastOnlineMatch* recentTables = nullptr;
  std::optional<OfflineMatchDraft> offlineDraft;
  std::function<void(const SavedMatch&)> onChooseTable;
  std::function<void(const OfflineMatchDraft&)> onChooseDraft;
  std::function<void()> onBack;
  // The clock of the ages ("now"); none: the system clock.
  std::function<std::int64_t()> now;
  FrameClock* clock = nullptr;
};

class RecentMatchesScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 320;

  explicit RecentMatchesScreen(RecentMatchesInputs inputs, QWidget* parent = nullptr);
  ~RecentMatchesScreen() override;

  const std::vector<RecentMatchCard*>& cards() const { return cards_; }
  // The section labels shown, top to bottom ("Offline", "Online").
  QStringList sections() const;
  bool showsEmptyState() const { return empty_ != nullptr && !empty_->isHidden(); }

 private:
  void rebuild();

  RecentMatchesInputs inputs_;
  QVBoxLayout* list_ = nullptr;
  QWidget* listHost_ = nullptr;
  QWidget* scroll_ = nullptr;
  QWidget* empty_ = nullptr;
  std::vector<RecentMatchCard*> cards_;
  std::vector<QLabel*> sections_;
};

}  // namespace zolv
