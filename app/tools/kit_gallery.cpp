// kit_gallery: renders one table-kit piece in one state to a PNG (see
// gallery/gallery_tool.h for the command line).

#include <optional>

#include "tutorial/tutorial_coach_copy.h"
#include "gallery/gallery_tool.h"
#include "gallery/kit_gallery_entries.h"

namespace {

// The lesson's words for the coach card entry, by step name.
std::optional<zolv::CoachCardText> coachCopyOf(const QString& beatName) {
  for (int i = 0; i <= static_cast<int>(zolv::TutorialBeat::awaitPresentation); ++i) {
    const auto beat = static_cast<zolv::TutorialBeat>(i);
    if (QString::fromStdString(zolv::toString(beat)) != beatName) continue;
    const std::optional<zolv::TutorialCoachCopy> copy = zolv::tutorialCoachCopy(beat);
    if (!copy) return std::nullopt;
    return zolv::CoachCardText{QString::fromStdString(copy->title), QString::fromStdString(copy->body),
                               QString::fromStdString(copy->buttonLabel), copy->showSkip};
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  zolv::setCoachCopyLookup(coachCopyOf);
  return zolv::runGalleryTool(argc, argv, "kit_gallery");
}
