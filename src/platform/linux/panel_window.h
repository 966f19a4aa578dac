// A GTK top-level window holding the page's web view, as a shell::Window.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "shell/window.h"

namespace orvane::platform {

class PanelWindow : public shell::Window {
 public:
  PanelWindow(std::string label, GtkWindow* window);

  const std::string& label() const override { return label_; }
  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status set_position(shell::LogicalPosition position) override;
  Status set_size(shell::LogicalSize size) override;
  Result<std::vector<shell::Monitor>> available_monitors() override;
  Result<std::optional<shell::Monitor>> current_monitor() override;
  Result<shell::Frame> frame() override;
  Status set_shape(const std::vector<shell::LogicalRect>& rects) override;

  GtkWindow* gtk_window() const { return window_; }

 private:
  void place_under_pointer();

  std::string label_;
  GtkWindow* window_;  // owned by GTK; lives as long as the application
  bool placed_ = false;
};

}  // namespace orvane::platform
