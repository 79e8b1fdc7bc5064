// Loads the stored theme settings into the process-wide theme that every design token reads.
#pragma once

// Reads "theme-settings", clamps each value to the theme's range and bumps the generation after the contrast mode
// and again after the rest, so that token caches rebuild. Also clears the system high-contrast flag: no platform
// source for it exists here, so "Follow system" looks like "Standard".
void loadThemeIntoOverrides();
