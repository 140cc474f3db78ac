#pragma once
// The metadata a frame holds, as the program's parser reads it: a frame the
// parser refuses fails the test (and yields an empty record).

#include "metaview/DolbyMetadataMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

inline metaview::DolbyMetadata_t Parsed(const std::string& frame)
{
    const std::optional<metaview::DolbyMetadata_t> m =
        metaview::ParseDolbyMetadataMessage(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    EXPECT_TRUE(m.has_value());
    return m.value_or(metaview::DolbyMetadata_t{});
}
