// Everything the widgets draw with: theme settings, colour scales, semantic tables, theme records and typography.
#pragma once

#include "design/ColourScales.h"
#include "design/ContrastLevels.h"
#include "design/FontCatalog.h"
#include "design/SemanticTokens.h"
#include "design/ThemeOverrides.h"
#include "design/ThemeRecords.h"
#include "design/Typography.h"
