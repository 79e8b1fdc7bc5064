// Loads the stored theme settings into the process-wide theme that every design token reads.
#pragma once

// Reads "theme-settings", replaces a value that is not a number (a damaged file) by its default, clamps each value to
// the theme's range and bumps the generation, so that token caches rebuild. Also clears the system high-contrast
// flag: no platform source for it exists here, so "Follow system" looks like "Standard".
void loadThemeIntoOverrides();
