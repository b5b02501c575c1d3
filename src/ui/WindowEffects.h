#pragma once
class QWidget;

// True where the window system shows a window's opacity (not offscreen,
// minimal or Wayland).
bool WindowSystemFades();
// Fades a shown window out: opacity `from` (of 255) down to 10 by `step`, at
// least `stepMs` a step, user input held meanwhile. Nothing where the window
// system does not fade or the window is hidden.
void FadeOut(QWidget* window, int from, int step, int stepMs);
