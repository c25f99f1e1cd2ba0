#include "window/panel_status_bar_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

#include "window/panel_status_bar.h"

namespace velkaro {
namespace {

// One panel: no widget of its own, so its place and text are the bar's.
class PanelAccessible : public QAccessibleInterface {
 public:
  PanelAccessible(PanelStatusBar* bar, std::size_t panel) : bar_(bar), panel_(panel) {}

  bool isValid() const override { return !bar_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(bar_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text type) const override {
    if (type != QAccessible::Name || !bar_) return {};
    return bar_->PanelText(panel_);
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!bar_) return {};
    const QRect panel = bar_->PanelRect(panel_);
    return {bar_->mapToGlobal(panel.topLeft()), panel.size()};
  }
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.readOnly = true;
    state.invisible = !bar_ || !bar_->isVisible();
    return state;
  }

 private:
  QPointer<PanelStatusBar> bar_;
  std::size_t panel_;
};

class PanelStatusBarAccessible : public QAccessibleWidget {
 public:
  explicit PanelStatusBarAccessible(PanelStatusBar* bar)
      : QAccessibleWidget(bar, QAccessible::StatusBar) {
    // Qt's cache owns the panels' interfaces once they are registered.
    for (std::size_t panel = 0; panel < bar->PanelCount(); ++panel) {
      panels_.push_back(QAccessible::registerAccessibleInterface(new PanelAccessible(bar, panel)));
    }
  }
  ~PanelStatusBarAccessible() override {
    for (const QAccessible::Id panel : panels_) QAccessible::deleteAccessibleInterface(panel);
  }

  int childCount() const override { return Panels() + QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0) return nullptr;
    if (index < Panels()) return QAccessible::accessibleInterface(panels_[Index(index)]);
    return QAccessibleWidget::child(index - Panels());
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int index = 0; index < Panels(); ++index) {
      if (QAccessible::accessibleInterface(panels_[Index(index)]) == child) return index;
    }
    const int widget = QAccessibleWidget::indexOfChild(child);
    return widget < 0 ? -1 : Panels() + widget;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // The grip lies over the last panel.
    if (QAccessibleInterface* widget = QAccessibleWidget::childAt(x, y)) return widget;
    for (int index = 0; index < Panels(); ++index) {
      QAccessibleInterface* panel = child(index);
      if (panel->rect().contains(x, y)) return panel;
    }
    return nullptr;
  }

 private:
  int Panels() const { return static_cast<int>(panels_.size()); }
  static std::size_t Index(int index) { return static_cast<std::size_t>(index); }

  std::vector<QAccessible::Id> panels_;
};

QAccessibleInterface* MakeAccessible(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String(PanelStatusBar::staticMetaObject.className())) return nullptr;
  return new PanelStatusBarAccessible(static_cast<PanelStatusBar*>(object));
}

}  // namespace

void InstallPanelStatusBarAccessible() {
  [[maybe_unused]] static const bool installed = [] {
    QAccessible::installFactory(MakeAccessible);
    return true;
  }();
}

}  // namespace velkaro
