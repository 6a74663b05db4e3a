/*
 * Builds the share dialog's panel and opens it as a modal overlay. `ShareSheetPanel` lays out the
 * title, an optional picture with its file path, the text and two buttons.
 * `DesktopShareService::share` picks an anchor window, shows the panel in a `ModalOverlay`, and
 * connects Close to finishing that overlay. Its future completes when the overlay's result
 * arrives.
 */
#include "share/desktop_share_service.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <stdexcept>

#include "widgets/paint/theme.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/modal_overlay.h"

namespace zolv {

namespace {

constexpr int kPictureMaxWidth = 320;
constexpr int kPictureMaxHeight = 200;
constexpr double kButtonHeight = 44;

PhysicalButton* pill(const QString& label, std::function<void()> action, bool inverted) {
  ChromeButtonOptions options;
  options.label = label;
  options.height = kButtonHeight;
  options.expand = true;
  options.padding = QMarginsF(0, 0, 0, 0);
  options.inverted = inverted;
  // An inverted pill draws its label in the app background colour, so the text stands out on the
  // filled button.
  if (inverted) options.labelColor = QColor::fromRgba(palette::appBackground);
  auto* button = new ChromeSecondaryButton(std::move(action), options);
  button->setFixedHeight(static_cast<int>(kButtonHeight));
  return button;
}

}  // namespace

ShareSheetPanel::ShareSheetPanel(const ShareRequest& request, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // A request with no title still gets a heading, "Share".
  title_ = chromeLabel(request.title.isEmpty() ? QStringLiteral("Share") : request.title, 20, 800,
                       palette::textPrimary);
  column->addWidget(title_);
  if (!request.filePath.isEmpty()) {
    picture_ = new QLabel;
    picture_->setAlignment(Qt::AlignCenter);
    QImageReader reader(request.filePath);
    QImage image = reader.read();
    // An unreadable image leaves the picture label empty, but the path below it is still shown.
    if (!image.isNull()) {
      // The image is scaled to fit 320x200 logical pixels, keeping its aspect ratio. With a ratio
      // of 2 it becomes at most 640x400 device pixels, then is tagged with ratio 2 so it is drawn
      // at the logical size.
      const qreal ratio = devicePixelRatioF();
      QPixmap pixmap = QPixmap::fromImage(
          image.scaled(QSize(kPictureMaxWidth, kPictureMaxHeight) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
      pixmap.setDevicePixelRatio(ratio);
      picture_->setPixmap(pixmap);
    }
    column->addWidget(picture_);
    path_ = chromeLabel(QDir::toNativeSeparators(request.filePath), 11, 500, palette::textSecondary);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(path_);
  }
  text_ = chromeLabel(request.text, 14, 500, palette::textPrimary);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(text_);
  column->addSpacing(4);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  const QString text = request.text;
  copy_ = pill(QStringLiteral("Copy"), nullptr, true);
  // The Copy button is made with no action and given one here, because the lambda needs `copy_` in
  // order to relabel the button "Copied".
  copy_->setOnPressed([this, text] {
    QGuiApplication::clipboard()->setText(text);
    copy_->setLabel(QStringLiteral("Copied"));
  });
  close_ = pill(QStringLiteral("Close"), std::move(onClose), false);
  row->addWidget(close_);
  row->addWidget(copy_);
  column->addLayout(row);
}

QFuture<void> DesktopShareService::share(const ShareRequest& request) {
  // `root_` is a `QPointer`, so it reads null once the root is destroyed, and the service then
  // falls back to the active window.
  QWidget* anchor = root_ != nullptr ? root_.data() : QApplication::activeWindow();
  if (anchor == nullptr) {
    return QtFuture::makeExceptionalFuture<void>(
        std::make_exception_ptr(std::runtime_error("Share: no window to show the share sheet in")));
  }
  auto* panel = new ShareSheetPanel(request, nullptr);
  ModalOptions options;
  options.maxWidth = 380;
  options.objectName = QString::fromLatin1(kShareSheetName);
  ModalOverlay* overlay = ModalOverlay::open(anchor, panel, options);
  panel->closeButton()->setOnPressed([overlay] { overlay->finish(true); });
  // The overlay's bool result is dropped, leaving a `void` future that completes when the dialog
  // closes.
  return overlay->result().then([](bool) {});
}

}  // namespace zolv
