#pragma once
// The token a stream publishes with: SHA-256 of the token input (stream
// identifier, "publish", stream token), as 64 lower-case hexadecimal digits.
// Both the input and the token are secrets: neither is ever printed.

#include "Secret.h"

#include <string>

// "<streamId>publish<streamToken>".
cSecret PublishTokenInput(const std::string& streamId, const cSecret& streamToken);

// The digest of input as hexadecimal text; empty when hashing failed.
cSecret PublishToken(const cSecret& input);
