#pragma once
// The preset document: one JSON object the application server sends when a
// preset is recalled ("AppPresetConfiguration" and the input matrices);
// Rackd, Cardd and the front panels read it (the settings/, routing/, preset/ and dolby/ parsers).
// The menu's preset recall and source selection ("FpPresetRecall",
// "FpSourceSelect") name a preset and a source with the same keys. The
// words its settings take (speakers, input and connector types, cluster
// types, outputs) are the word tables of its readers.

namespace mqpreset {

// The preset's parts.
constexpr const char* kClusters = "Clusters";           // an array of cluster objects
constexpr const char* kMeterSet = "MeterSet";           // an object of meter objects named "1".."16"
constexpr const char* kSystemClockSource = "SystemClockSource";
constexpr const char* kDolbyInputSource = "DolbyInputSource";
constexpr const char* kVideoSource = "VideoSource";
constexpr const char* kDolbyDecoderConf = "DolbyDecoderConf";
constexpr const char* kEmsetConfig = "EmsetConfig";     // the SFPs' IP flows
constexpr const char* kAudioOutputRouting = "AudioOutputRouting";
constexpr const char* kName = "Name";                   // an object of the three names below
constexpr const char* kPresetName = "Preset";
constexpr const char* kProgramName = "Program";
constexpr const char* kGroupName = "Group";
constexpr const char* kCount = "Count";
constexpr const char* kPubTS = "PubTS";
constexpr const char* kSpeakerDelayMs = "SpeakerDelayMs";
constexpr const char* kRepub = "Repub"; // sent again, not a new recall
constexpr const char* kSdiOut = "SDIOut";
constexpr const char* kPhasePairs = "PhasePairs";

// A cluster.
constexpr const char* kFirstMeter = "FirstMeter";
constexpr const char* kNumberOfMeters = "NumberOfMeters";
constexpr const char* kMuteOnPresetRecall = "MuteOnPresetRecall";
constexpr const char* kClusterName = "Name";

// A meter, and a source (a meter's kSource, the clock source, the Dolby
// input, the menu's source selection).
constexpr const char* kVolumeDb = "VolumeDb";
constexpr const char* kDelayMs = "DelayMs";
constexpr const char* kSpeaker = "Speaker";
constexpr const char* kSource = "Source";
constexpr const char* kChannel = "Channel";
constexpr const char* kType = "Type"; // a source's input type, a cluster's type
constexpr const char* kInputType = "InputType"; // the menu's source selection names the type so
constexpr const char* kConnectorType = "ConnectorType";
constexpr const char* kPair = "Pair";
constexpr const char* kInputNo = "InputNo";
constexpr const char* kCage = "Cage";
constexpr const char* kSlot = "Slot";
constexpr const char* kChannelGroup = "ChannelGroup";

// The video source.
constexpr const char* kStreamBitRate = "StreamBitRate";
constexpr const char* kStreamResolution = "StreamResolution";

// The audio output routing.
constexpr const char* kPairs = "Pairs";
constexpr const char* kSpeakerMix = "SpeakerMix";
constexpr const char* kSoloMute = "SoloMute";
constexpr const char* kHeadphoneMute = "HeadphoneMute";
constexpr const char* kVolumeControl = "VolumeControl";
constexpr const char* kBalanceControl = "BalanceControl";
constexpr const char* kOutputChannels = "OutputChannels";
constexpr const char* kOutputTrimDb = "OutputTrimDb";
constexpr const char* kMeterSources = "MeterSources";

// The Dolby decoder's configuration.
constexpr const char* kDecoderConfig = "DecoderConfig";
constexpr const char* kDdPlusConfig = "DDPlusConfig";
constexpr const char* kEd2Config = "ED2Config";
constexpr const char* kLoudnessConfig = "LoudnessConfig";
constexpr const char* kSpeakerConfig = "SpeakerConfig";
constexpr const char* kStereoDownMixMode = "StereoDownMixMode";
constexpr const char* kVisualiserView = "VisualiserView";
constexpr const char* kAtmosDecode = "AtmosDecode";
constexpr const char* kSurroundMix = "SurroundMix";
constexpr const char* kCompressionMode = "CompressionMode";
constexpr const char* kCompressionCut = "CompressionCut";
constexpr const char* kCompressionBoost = "CompressionBoost";
constexpr const char* kRegulation = "Preset"; // the loudness regulation's name
constexpr const char* kSpeechThreshold = "SpeechThreshold";
constexpr const char* kDialogueIntelligence = "DialogueIntelligence";
constexpr const char* kAudioPresentation = "AudioPresentation";
constexpr const char* kIsDecModulePresent = "IsDecModulePresent";
constexpr const char* kDecModuleStatus = "DecModuleStatus";
// kDecModuleStatus: the module answers, is being waited for, did not answer.
constexpr const char* kDecModuleOkay = "Okay";
constexpr const char* kDecModuleWaiting = "Waiting";
constexpr const char* kDecModuleTimeout = "Timeout";

// The menu's preset recall and source selection.
constexpr const char* kPresetId = "PresetId";
constexpr const char* kSourceSelect = "SourceSelect";
constexpr const char* kSourceSelectParams = "SourceSelectParams";

} // namespace mqpreset
