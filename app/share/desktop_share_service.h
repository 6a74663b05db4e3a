#pragma once

// The desktop's share sheet: this system has none, so sharing opens a dialog
// in the app's window with the title, the text (as plain text) and "Copy",
// which puts the text on the clipboard; a shared picture is shown with the
// path of its file, so the user can attach it anywhere.

#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "platform/share_service.h"

class QLabel;

namespace zolv {

class PhysicalButton;

class ShareSheetPanel : public QWidget {
  Q_OBJECT

 public:
  ShareSheetPanel(const ShareRequest& request, std::function<void()> onClose, QWidget* parent = nullptr);

  QLabel* titleLabel() const { return title_; }
  QLabel* textLabel() const { return text_; }
  // The picture and its path, for a result (null for text alone).
  QLabel* pictureLabel() const { return picture_; }
  QLabel* pathLabel() const { return path_; }
  PhysicalButton* copyButton() const { return copy_; }
  PhysicalButton* closeButton() const { return close_; }

 private:
  QLabel* title_;
  QLabel* text_;
  QLabel* picture_ = nullptr;
  QLabel* path_ = nullptr;
  PhysicalButton* copy_;
  PhysicalButton* close_;
};

inline constexpr const char* kShareSheetName = "shareSheet";

class DesktopShareService final : public ShareService {
 public:
  // Opens over the window of `root`, else over the active window.
  explicit DesktopShareService(QWidget* root = nullptr) : root_(root) {}
  void setRoot(QWidget* root) { root_ = root; }

  // Completes when the dialog is closed; fails when there is no window to
  // open it in.
  QFuture<void> share(const ShareRequest& request) override;

 private:
  QPointer<QWidget> root_;
};

}  // namespace zolv
