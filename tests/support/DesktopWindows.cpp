#include "support/DesktopWindows.h"

#include <X11Atoms.h>

namespace test_support
{
namespace
{
// At static initialisation, before any test runs: JUCE connects to the display lazily, once a test needs it.
const bool atomsInterned = x11_atoms::internWindowManagerAtoms();
} // namespace

bool desktopWindowsAvailable()
{
    return atomsInterned;
}
} // namespace test_support
