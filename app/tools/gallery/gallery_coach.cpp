// Gallery entry of the lesson's coach card over a table.

#include <QPainter>

#include "widgets/paint/theme.h"
#include "gallery/gallery_support.h"
#include "widgets/table/table_backdrop.h"
#include "widgets/table/tutorial_coach.h"

namespace zolv {

namespace {

// A function-local static, created on first use and shared by paintCoachEntry and
// setCoachCopyLookup. It starts empty until a lookup is installed.
CoachCopyLookup& coachLookup() {
  static CoachCopyLookup lookup;
  return lookup;
}

void paintCoachEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // The beat defaults to coachWelcome.
  const QString beat = request.value(QStringLiteral("beat")).value_or(QStringLiteral("coachWelcome"));
  // Without the lesson's words (a program that installed no lookup) a
  // sample card shows the layout.
  const std::optional<CoachCardText> copy =
      coachLookup() ? coachLookup()(beat)
                    : std::optional<CoachCardText>(CoachCardText{QStringLiteral("Coach card"),
                                                                 QStringLiteral("A paragraph.\n\n\u2022 A bullet line"),
                                                                 QStringLiteral("Continue"), true});
  // An installed lookup that has no text for the beat yields an empty optional, which becomes an
  // error naming the beat.
  if (!copy) throw GalleryError(("no coach card for beat \"" + beat + "\"").toStdString());
  QWidget table;
  // The felt goes straight onto the painter first. The widget is marked translucent with no system
  // background, so rendering it leaves the felt visible under the coach.
  TableBackdropPainter::paintStyle(painter, size, TableBackgroundStyle::greenFelt);
  table.setAttribute(Qt::WA_NoSystemBackground);
  table.setAttribute(Qt::WA_TranslucentBackground);
  // The coach is parented to the stack widget and is deleted with it when this function returns.
  auto* coach = new TutorialCoach(*copy, [] {}, [] {}, QStringLiteral("How to play"), &table);
  coach->setGeometry(0, 0, static_cast<int>(size.width()), static_cast<int>(size.height()));
  gallery::renderWidget(painter, table, size);
}

}  // namespace

// Replaces the lookup for every later coach entry.
void setCoachCopyLookup(CoachCopyLookup lookup) { coachLookup() = std::move(lookup); }

void addCoachGalleryEntries(std::vector<GalleryEntry>& entries) {
  entries.push_back({QStringLiteral("tutorial_coach"),
                     QStringLiteral("the coach card of a lesson step over a felt table"),
                     {QStringLiteral("beat=B")},
                     QSizeF(420, 640), QMarginsF(0, 0, 0, 0), QColor::fromRgba(palette::appBackground),
                     paintCoachEntry});
}

}  // namespace zolv
