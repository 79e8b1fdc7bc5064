// Prints the parameter values held in a state string that the LV2 build stored through a host (JUCE's base-64 text of
// the host state blob, read from standard input), one "id value" line per parameter in the order the blob holds them.
// Exits non-zero when the text is not such a blob.
#include <juce_data_structures/juce_data_structures.h>

#include <iostream>
#include <iterator>
#include <string>

int main()
{
    const auto text = juce::String(std::string(std::istreambuf_iterator<char>(std::cin), {})).trim();
    juce::MemoryBlock blob;
    if (! blob.fromBase64Encoding(text))
        return 1;
    const auto tree = juce::ValueTree::readFromData(blob.getData(), blob.getSize());
    if (! tree.isValid() || tree.getNumChildren() == 0)
        return 1;
    for (const auto& child : tree)
        std::cout << child.getProperty("id").toString() << " " << child.getProperty("value").toString() << "\n";
    return 0;
}
