#include "window/panel_status_bar.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QPainter>
#include <QSizeGrip>

#include "window/panel_status_bar_accessible.h"

namespace velkaro {
namespace {

// Space between two panels, and above every panel.
constexpr int kGap = 2;
// Room between a panel's bevel and its text.
constexpr int kTextIndent = 2;

}  // namespace

PanelStatusBar::PanelStatusBar(const std::vector<int>& widths, QWidget* parent)
    : QWidget(parent), grip_(new QSizeGrip(this)) {
  InstallPanelStatusBarAccessible();
  for (const int width : widths) panels_.push_back({width, {}});
  // The system's status-bar font, not the form's.
  setFont(QApplication::font("QStatusBar"));
  setFocusPolicy(Qt::NoFocus);
}

void PanelStatusBar::SetPanelText(std::size_t panel, std::string_view text) {
  std::string& current = panels_.at(panel).text;
  if (current == text) return;
  current.assign(text);
  // Qt folds the requests before the next paint into one.
  update();
}

QString PanelStatusBar::PanelText(std::size_t panel) const {
  const std::string& text = panels_.at(panel).text;
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect PanelStatusBar::PanelRect(std::size_t panel) const {
  int left = 0;
  for (std::size_t i = 0; i < panel; ++i) left += panels_.at(i).width;
  const bool last = panel + 1 == panels_.size();
  const int right = last ? std::max(width(), left + panels_.at(panel).width)
                         : left + panels_.at(panel).width - kGap;
  return {left, kGap, right - left, height() - kGap};
}

void PanelStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    const QRect rect = PanelRect(i);
    qDrawShadePanel(&painter, rect, palette(), /*sunken=*/true, 1);
    const QRect inside = rect.adjusted(1 + kTextIndent, 1, -1, -1);
    painter.setClipRect(inside);
    painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter, PanelText(i));
    painter.setClipping(false);
  }
}

void PanelStatusBar::resizeEvent(QResizeEvent*) {
  const QSize grip = grip_->sizeHint();
  grip_->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(), grip.height());
}

}  // namespace velkaro
