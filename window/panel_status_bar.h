// A status bar of panels side by side, each with a lowered bevel and its text
// aligned left, the last one reaching to the right end, and a size grip.
#pragma once

#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

class QSizeGrip;

namespace velkaro {

class PanelStatusBar : public QWidget {
  Q_OBJECT

 public:
  // One panel for each width; the last panel's width is the least it gets.
  PanelStatusBar(const std::vector<int>& widths, QWidget* parent);

  // Setting a text lays nothing out and asks for a repaint only when the
  // text changed: a run rewrites the panels before every frame.
  void SetPanelText(std::size_t panel, std::string_view text);
  QString PanelText(std::size_t panel) const;
  std::size_t PanelCount() const { return panels_.size(); }
  // The panel's place in the bar.
  QRect PanelRect(std::size_t panel) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Panel {
    int width;
    std::string text;
  };

  std::vector<Panel> panels_;
  QSizeGrip* grip_;
};

}  // namespace velkaro
