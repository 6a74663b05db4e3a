#pragma once

// Where links into the running app come from: the link the program was
// started with (its argument), then the links that later starts hand over
// (see the shell's single-instance server). The deep-link listener and the
// backend client's sign-in both listen.

#include <QObject>
#include <QString>

#include <optional>

namespace zolv {

class LinkSource : public QObject {
  Q_OBJECT

 public:
  explicit LinkSource(QObject* parent = nullptr) : QObject(parent) {}

  const std::optional<QString>& initialLink() const { return initial_; }
  void setInitialLink(std::optional<QString> link) { initial_ = std::move(link); }
  // A later link: every listener hears it.
  void deliver(const QString& link) { Q_EMIT linkReceived(link); }

 Q_SIGNALS:
  void linkReceived(const QString& link);

 private:
  std::optional<QString> initial_;
};

}  // namespace zolv
