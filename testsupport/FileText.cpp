/*
 * Reads a whole file as raw bytes; one that cannot be opened gives an empty string.
 */
#include "testsupport/FileText.h"

#include <fstream>
#include <iterator>

namespace testsupport {

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testsupport
