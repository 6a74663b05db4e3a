// Gallery entries of the chrome: pill buttons and the page scaffold.

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "widgets/paint/theme.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/frame_clock.h"
#include "gallery/gallery_support.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/chrome/main_tab_shell_scope.h"
#include "widgets/chrome/menu_backdrop.h"

namespace zolv {

namespace {

// One value serves both as the entry margins and as how far the backdrop extends past the button,
// so the blur has content all around.
constexpr double kButtonMargin = 64;

void paintChromeButtonEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // Something to see through the glass: the menu ground and an accent bar.
  painter.save();
  // Moves the origin out into the margins so the backdrop covers them too. The canvas is size plus
  // twice the margin, so 280x52 becomes 408x180.
  painter.translate(-kButtonMargin, -kButtonMargin);
  const QSizeF canvas(size.width() + 2 * kButtonMargin, size.height() + 2 * kButtonMargin);
  MenuBackdropPainter::paintFrame(painter, canvas, 0.5);
  // Two solid bars at 55% and 30% of the canvas width give the glass sharp edges to blur against.
  painter.fillRect(QRectF(canvas.width() * 0.55, 0, 26, canvas.height()), QColor::fromRgba(palette::accent));
  painter.fillRect(QRectF(canvas.width() * 0.30, 0, 12, canvas.height()), QColor::fromRgba(palette::teamTeal));
  painter.restore();

  const QString kind = request.value(QStringLiteral("kind")).value_or(QStringLiteral("primary"));
  ChromeButtonOptions options;
  options.label = request.value(QStringLiteral("label")).value_or(QStringLiteral("Play offline"));
  // The button fills the entry's height, and expand lets it take the full width as well.
  options.height = size.height();
  options.expand = true;
  // Primary sets glass and fixed label styling, inverted and tinted each set one flag, and
  // secondary keeps the defaults. Any other kind throws.
  if (kind == QLatin1String("primary")) {
    options.glassPrimary = true;
    options.padding = QMarginsF(0, 0, 0, 0);
    options.labelColor = QColor::fromRgba(0xFFFFFFFF);
    options.fontSize = 16;
    options.fontWeight = 800;
  } else if (kind == QLatin1String("inverted")) {
    options.inverted = true;
  } else if (kind == QLatin1String("tinted")) {
    options.tinted = true;
  } else if (kind != QLatin1String("secondary")) {
    throw GalleryError(("unknown kind \"" + kind + "\" (primary, secondary, inverted, tinted)").toStdString());
  }
  ChromeButtonLook look;
  // disabled overrides hover and pressed. The progress values jump straight to 1 or 0, so the
  // picture shows the end state of each effect.
  look.enabled = !request.has(QStringLiteral("disabled"));
  look.hovered = look.enabled && request.has(QStringLiteral("hover"));
  look.pressed = look.enabled && request.has(QStringLiteral("pressed"));
  look.hoverProgress = look.hovered ? 1 : 0;
  look.pressProgress = look.pressed ? 1 : 0;
  PhysicalButton::paint(painter, size, options, look);
}

void paintScaffoldEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // One manual clock is shared by the scaffold and every button below, so nothing moves between
  // construction and render.
  FrameClock clock(FrameClock::Mode::manual);
  TableBackgroundPreference preference;
  // The table background is used only when a style key is given. Otherwise the preference is never
  // set, and table is false.
  const bool table = request.value(QStringLiteral("style")).has_value();
  if (table) preference.setStyle(gallery::styleValue(request));
  QWidget* body = nullptr;
  if (request.has(QStringLiteral("buttons"))) {
    // The pill widgets as a screen lays them out (glows under them, glass
    // over the backdrop painted behind them).
    body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(18);
    column->addStretch();
    // The column holds a 52-high primary, a 48-high expanding secondary, an inverted copy that is
    // not expanded and is centred, and a secondary built with an empty callback instead of a
    // lambda.
    column->addWidget(new ChromePrimaryButton([] {}, QStringLiteral("Play offline"), 52, nullptr, &clock));
    ChromeButtonOptions secondary;
    secondary.label = QStringLiteral("Join a table");
    secondary.height = 48;
    secondary.expand = true;
    column->addWidget(new ChromeSecondaryButton([] {}, secondary, nullptr, &clock));
    ChromeButtonOptions inverted = secondary;
    inverted.label = QStringLiteral("Leave");
    inverted.inverted = true;
    inverted.expand = false;
    column->addWidget(new ChromeSecondaryButton([] {}, inverted, nullptr, &clock), 0, Qt::AlignHCenter);
    column->addWidget(new ChromeSecondaryButton({}, secondary, nullptr, &clock));
    column->addStretch();
  } else {
    auto* label = new QLabel(QStringLiteral("Body"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    // Bold 22-point text with a light colour on a transparent background, so the scaffold's
    // backdrop shows around it.
    label->setFont(fonts::font(22, 700));
    label->setStyleSheet(QStringLiteral("color: #F2F0EB; background: transparent;"));
    body = label;
  }
  // With shell, the scaffold is created with the shell as its fourth argument and sized directly,
  // and what gets rendered is the shell rather than the scaffold.
  if (request.has(QStringLiteral("shell"))) {
    MainTabShellScope shell;
    auto* scaffold = new ChromeScaffold(body, &preference, table, &shell, &clock);
    scaffold->resize(size.toSize());
    gallery::renderWidget(painter, shell, size);
    return;
  }
  // Without shell, the scaffold is a stack object rendered on its own.
  ChromeScaffold scaffold(body, &preference, table, nullptr, &clock);
  gallery::renderWidget(painter, scaffold, size);
}

}  // namespace

void addChromeGalleryEntries(std::vector<GalleryEntry>& entries) {
  const QColor dark = QColor::fromRgba(palette::appBackground);
  entries.push_back({QStringLiteral("chrome_button"),
                     QStringLiteral("a pill button over something to blur (size: the button)"),
                     {QStringLiteral("kind=primary|secondary|inverted|tinted"), QStringLiteral("hover"),
                      QStringLiteral("pressed"), QStringLiteral("disabled"), QStringLiteral("label=TEXT")},
                     QSizeF(280, 52), QMarginsF(kButtonMargin, kButtonMargin, kButtonMargin, kButtonMargin), dark,
                     paintChromeButtonEntry});
  entries.push_back({QStringLiteral("scaffold"),
                     QStringLiteral("the page scaffold: menu, table background (style=S) or inside the shell"),
                     {QStringLiteral("style=S"), QStringLiteral("shell"), QStringLiteral("buttons")},
                     QSizeF(480, 320), QMarginsF(0, 0, 0, 0), QColor::fromRgba(0xFF3A2A55), paintScaffoldEntry});
}

}  // namespace zolv
