// kit_gallery PIECE [--state A,B,...] [--size WxH] [--scale S] [--progress P]
//             [--background #RRGGBB|#AARRGGBB|transparent] --out FILE.png
// kit_gallery --list
//
// Renders one table-kit piece in one state to a PNG, offscreen, so that
// anyone can look at it. The animation clock is stepped by hand: nothing
// waits and a picture is the same on every run.

#include <QApplication>
#include <QColor>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "tutorial/tutorial_coach_copy.h"
#include "widgets/frame_clock.h"
#include "widgets/kit_gallery_entries.h"

namespace {

int usage(const char* message) {
  if (message != nullptr) std::fprintf(stderr, "kit_gallery: %s\n", message);
  std::fprintf(stderr,
               "usage: kit_gallery PIECE [--state A,B,...] [--size WxH] [--scale S] [--progress P]\n"
               "                   [--background COLOR] --out FILE.png\n"
               "       kit_gallery --list\n");
  return 2;
}

void list() {
  for (const zolv::GalleryEntry& piece : zolv::galleryEntries()) {
    std::printf("%-12s %s\n", qPrintable(piece.name), qPrintable(piece.about));
    std::printf("%-12s states: %s; size %gx%g\n", "", qPrintable(piece.states.join(QStringLiteral(", "))),
                piece.defaultSize.width(), piece.defaultSize.height());
  }
}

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

bool parseNumber(const QString& text, double& out) {
  bool ok = false;
  out = text.toDouble(&ok);
  return ok && std::isfinite(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  zolv::setCoachCopyLookup(coachCopyOf);
  const QStringList args = QApplication::arguments().mid(1);
  if (args.isEmpty()) return usage(nullptr);
  if (args.first() == QLatin1String("--list")) {
    list();
    return 0;
  }

  zolv::GalleryRequest request;
  QString piece;
  QString out;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    auto next = [&]() -> std::optional<QString> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (!arg.startsWith(QLatin1String("--"))) {
      if (!piece.isEmpty()) return usage("only one piece per picture");
      piece = arg;
      continue;
    }
    const std::optional<QString> value = next();
    if (!value) return usage("an option lacks its value");
    if (arg == QLatin1String("--state")) {
      request.state = value->split(QLatin1Char(','), Qt::SkipEmptyParts);
    } else if (arg == QLatin1String("--size")) {
      const QStringList parts = value->toLower().split(QLatin1Char('x'));
      double w = 0;
      double h = 0;
      if (parts.size() != 2 || !parseNumber(parts[0], w) || !parseNumber(parts[1], h)) {
        return usage("--size takes WxH");
      }
      request.size = QSizeF(w, h);
    } else if (arg == QLatin1String("--scale")) {
      if (!parseNumber(*value, request.scale)) return usage("--scale takes a number");
    } else if (arg == QLatin1String("--progress")) {
      if (!parseNumber(*value, request.progress) || request.progress < 0 || request.progress > 1) {
        return usage("--progress takes a number from 0 to 1");
      }
    } else if (arg == QLatin1String("--background")) {
      const QColor color = QColor::fromString(*value);
      if (!color.isValid()) return usage("--background takes a colour such as #0B0D10 or transparent");
      request.background = color;
    } else if (arg == QLatin1String("--out")) {
      out = *value;
    } else {
      return usage("unknown option");
    }
  }
  if (piece.isEmpty()) return usage("no piece given");
  if (out.isEmpty()) return usage("--out is required");

  // Self-running pieces are stepped by hand, never by the wall clock.
  zolv::FrameClock::shared()->setMode(zolv::FrameClock::Mode::manual);
  request.clock = zolv::FrameClock::shared();

  try {
    const QImage image = zolv::renderGalleryEntry(piece, request);
    if (!image.save(out, "PNG")) {
      std::fprintf(stderr, "kit_gallery: cannot write %s\n", qPrintable(out));
      return 1;
    }
  } catch (const zolv::GalleryError& error) {
    std::fprintf(stderr, "kit_gallery: %s\n", error.what());
    return 2;
  }
  return 0;
}
