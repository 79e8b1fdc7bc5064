// A token record built on first use and rebuilt when the theme generation moves on. One per token function.
#pragma once

#include "design/ThemeOverrides.h"

namespace DesignTokens
{
template <typename Record>
class TokenCache
{
public:
    template <typename Builder>
    const Record& get(Builder&& build)
    {
        const int current = ThemeOverrides::instance().currentGeneration();
        if (! built || cachedGeneration != current)
        {
            // Rebuilt in place so that a reference taken earlier sees the new values only after this call.
            record = build();
            cachedGeneration = current;
            built = true;
        }
        return record;
    }

private:
    Record record {};
    int cachedGeneration = 0;
    bool built = false;
};
} // namespace DesignTokens
