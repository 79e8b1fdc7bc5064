#include "presets/SafeFileReplace.h"

namespace Service
{
bool SafeFileReplace::replaceWithData(const juce::File& target, const void* data, size_t size)
{
    // juce::File::replaceWithData ignores a failed or short write and would still move the partial file over target.
    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out(temporary.getFile());
        if (! out.openedOk() || ! out.write(data, size))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // A short write (disk full, file size limit) is not always visible in the stream's status.
    if (temporary.getFile().getSize() != static_cast<juce::int64>(size))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace Service
