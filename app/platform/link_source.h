#pragma once

// Where links into the running app come from: the link the program was
// started with (its argument), then the links that later starts hand over
// (see the shell's single-instance server). The deep-link listener and the
// backend client's sign-in both listen.

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace zolv {

class LinkSource : public QObject {
  Q_OBJECT

 public:
  explicit LinkSource(QObject* parent = nullptr) : QObject(parent) {}

  // The most links kept while held; later ones are dropped (with a log line).
  static constexpr int kMaxHeldLinks = 16;

  const std::optional<QString>& initialLink() const { return initial_; }
  void setInitialLink(std::optional<QString> link) { initial_ = std::move(link); }
  // A later link: every listener hears it (once released, when held).
  void deliver(const QString& link);

  // Links that arrive while the app is still starting are kept until its
  // listeners are in place; `release` hands them on in order.
  void hold() { held_ = true; }
  void release();
  bool isHeld() const { return held_; }

 Q_SIGNALS:
  void linkReceived(const QString& link);

 private:
  std::optional<QString> initial_;
  bool held_ = false;
  std::vector<QString> kept_;
};

inline void LinkSource::deliver(const QString& link) {
  if (!held_) {
    Q_EMIT linkReceived(link);
    return;
  }
  if (kept_.size() >= static_cast<std::size_t>(kMaxHeldLinks)) {
    qWarning("links: too many links while the app was starting; one was dropped");
    return;
  }
  kept_.push_back(link);
}

inline void LinkSource::release() {
  held_ = false;
  std::vector<QString> kept;
  kept.swap(kept_);
  for (const QString& link : kept) Q_EMIT linkReceived(link);
}

}  // namespace zolv
