/*
 * Reads the Dolby input by lending its fields to ApplySourceKeys, then converts the type text.
 */
#include "DolbyInputSource.h"

#include "Meter.h"
#include "SourceKeys.h"

#include <rapidjson/document.h>

bool cDolbyInputSource::ParseDolby(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    // Filled by position: swapping two of the ints would still compile.
    SourceKeys_t keys{msInputDolbyType, msDolbyConnectorType, mDolbyConnectorType, miDolbyPair,
                      miDolbyInputNo,   miDolbyCage,          miDolbySlot};
    if (ApplySourceKeys(value, keys))
        mDolbyInputType = cMeter::ConvertToSysInputTypeFromString(msInputDolbyType.c_str(), false);
    return true;
}
