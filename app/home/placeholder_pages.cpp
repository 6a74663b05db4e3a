/*
 * Builds placeholder pages as unparented widgets that the caller takes over. Text comes from one
 * label helper. column() puts a centred column, at most 320 wide, on a ChromeScaffold; onlineEntry
 * and recentMatches fill that column. tabPage and settingsPage build a plain translucent page
 * instead. recentMatches sends every button, and the page's destruction, through one shared
 * single-shot wrapper, so onClosed runs at most once.
 */
#include "home/placeholder_pages.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "theme.h"
#include "widgets/chrome_buttons.h"
#include "widgets/chrome_scaffold.h"
#include "widgets/kit_fonts.h"

namespace zolv::placeholder {

namespace {

// PlainText keeps strings such as invite codes from being read as rich text; QColor::name() gives
// #RRGGBB, so any alpha in color is dropped.
QLabel* label(const QString& text, int size, int weight, QRgb color, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  l->setFont(fonts::font(size, weight));
  l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QColor::fromRgba(color).name()));
  return l;
}

// A centred column at most 320 wide on the scaffold of the menus.
struct Column {
  // The scaffold handed back to the caller.
  QWidget* page;
  // The inner column's layout; its parentWidget is the parent callers give the widgets they add.
  QVBoxLayout* layout;
};

// Stretches above and below the inner widget centre it vertically, and AlignHCenter centres it
// horizontally inside 24-pixel margins.
Column column() {
  auto* body = new QWidget;
  body->setAttribute(Qt::WA_TranslucentBackground);
  auto* outer = new QVBoxLayout(body);
  outer->setContentsMargins(24, 24, 24, 24);
  auto* inner = new QWidget(body);
  inner->setMaximumWidth(320);
  auto* layout = new QVBoxLayout(inner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  outer->addStretch(1);
  outer->addWidget(inner, 0, Qt::AlignHCenter);
  outer->addStretch(1);
  auto* page = new ChromeScaffold(body);
  return {page, layout};
}

// Each button spans the column and is at least 240 wide.
QWidget* secondary(const QString& text, std::function<void()> action, QWidget* parent) {
  ChromeButtonOptions options;
  options.label = text;
  options.height = 48;
  options.expand = true;
  auto* button = new ChromeSecondaryButton(std::move(action), options, parent);
  button->setMinimumWidth(240);
  return button;
}

}  // namespace

QWidget* onlineEntry(std::optional<QString> inviteCode, std::optional<SavedMatch> resume,
                     std::function<void()> onLeave) {
  Column c = column();
  // Widgets are parented to the inner column widget before being added to its layout.
  QWidget* parent = c.layout->parentWidget();
  c.layout->addWidget(label(QStringLiteral("Play Online"), 24, 800, palette::textPrimary, parent));
  c.layout->addWidget(label(QStringLiteral("Online play needs the game server and the backend named in app/.env. "
                                           "This build does not include the online entry yet."),
                            14, 500, palette::textSecondary, parent));
  // An invite-code line appears only when a code was given; a resumed match adds its table's code.
  if (inviteCode) {
    c.layout->addWidget(label(QStringLiteral("Invite code: ") + *inviteCode, 15, 700, palette::textPrimary, parent));
  }
  if (resume) {
    c.layout->addWidget(label(QStringLiteral("Table: ") + QString::fromStdString(resume->inviteCode), 15, 700,
                              palette::textPrimary, parent));
  }
  c.layout->addWidget(secondary(QStringLiteral("Back"), std::move(onLeave), parent));
  c.page->setObjectName(QStringLiteral("online-entry"));
  return c.page;
}

QWidget* tabPage(const QString& title, const QString& line) {
  auto* page = new QWidget;
  page->setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(page);
  // A bottom margin of 24 + 88 = 112 against a top margin of 24 lifts the centred text by 44
  // pixels.
  layout->setContentsMargins(24, 24, 24, 24 + 88);
  layout->addStretch(1);
  layout->addWidget(label(title, 24, 800, palette::textPrimary, page));
  layout->addWidget(label(line, 14, 500, palette::textSecondary, page));
  layout->addStretch(1);
  return page;
}

QWidget* settingsPage(std::function<void()> onOpenTutorial) {
  QWidget* page = tabPage(QStringLiteral("Settings"), QStringLiteral("More settings come with the next build."));
  // This cast relies on tabPage installing a QVBoxLayout.
  auto* layout = static_cast<QVBoxLayout*>(page->layout());
  auto* howTo = new QPushButton(QStringLiteral("How to Play"), page);
  howTo->setObjectName(QStringLiteral("settings-how-to-play"));
  AppChrome::bareTextButtonStyle(QColor::fromRgba(palette::textPrimary)).applyTo(howTo);
  howTo->setFont(fonts::font(15, 700));
  // An empty onOpenTutorial makes the button do nothing.
  QObject::connect(howTo, &QPushButton::clicked, page, [onOpenTutorial] {
    if (onOpenTutorial) onOpenTutorial();
  });
  // tabPage's items are stretch, title, line and stretch, so index 3 puts the button after the
  // line and before the bottom stretch.
  layout->insertWidget(3, howTo, 0, Qt::AlignHCenter);
  return page;
}

QWidget* recentMatches(const std::vector<SavedMatch>& tables, const std::optional<OfflineMatchDraft>& draft,
                       std::function<void(RecentMatchChoice)> onClosed) {
  // Shared so that every button lambda and the destroyed handler use one callback slot.
  auto report = std::make_shared<std::function<void(RecentMatchChoice)>>(std::move(onClosed));
  auto once = [report](const RecentMatchChoice& choice) {
    // The callback is moved out and the slot cleared before the call, so any later or reentrant
    // call finds it empty and returns.
    if (!*report) return;
    auto callback = std::move(*report);
    *report = nullptr;
    callback(choice);
  };
  Column c = column();
  QWidget* parent = c.layout->parentWidget();
  c.layout->addWidget(label(QStringLiteral("Continue Playing"), 24, 800, palette::textPrimary, parent));
  if (draft) {
    // GameType::yorn is labelled 3v3; every other type is labelled 2v2.
    const QString text = (draft->gameType == GameType::yorn ? QStringLiteral("3v3 offline · ")
                                                            : QStringLiteral("2v2 offline · ")) +
                         QString::fromStdString(formatSavedAtRelative(draft->savedAt));
    // Each button captures its own choice by value.
    c.layout->addWidget(secondary(text, [once, choice = RecentMatchChoice(*draft)] { once(choice); }, parent));
  }
  for (const SavedMatch& table : tables) {
    const QString text = QStringLiteral("Table ") + QString::fromStdString(table.inviteCode) + QStringLiteral(" · ") +
                         QString::fromStdString(formatSavedAtRelative(table.savedAt));
    c.layout->addWidget(secondary(text, [once, choice = RecentMatchChoice(table)] { once(choice); }, parent));
  }
  // Back reports a default-constructed choice.
  c.layout->addWidget(secondary(QStringLiteral("Back"), [once] { once(RecentMatchChoice()); }, parent));
  c.page->setObjectName(QStringLiteral("recent-matches"));
  // Leaving the page any other way (the back action) counts as no choice.
  QObject::connect(c.page, &QObject::destroyed, [once] { once(RecentMatchChoice()); });
  return c.page;
}

}  // namespace zolv::placeholder
