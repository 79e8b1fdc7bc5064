// Makes a bare virtual display (Xvfb) usable by JUCE windows in tests and host checks.
#pragma once

namespace x11_atoms
{
// JUCE 7 looks up the window-manager atoms with only-if-exists and then uses them unchecked; a display without a
// window manager has none of them and the first window fails with BadAtom. Interning them once is enough while the
// display keeps its atoms (Xvfb -noreset). Returns false when no display can be opened.
bool internWindowManagerAtoms();
} // namespace x11_atoms
