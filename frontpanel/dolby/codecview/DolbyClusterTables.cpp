/*
 * Holds the ten-meter layouts as constant tables and looks them up by decoder mode. Each layout
 * pairs a route array, one entry per meter, with a cluster array that splits the same ten meters
 * into named groups, and Mode ties the two together. The lookup functions use the decoder's number
 * directly as an index, so the order of entries in DolbyDModes and DolbyEModes carries meaning.
 * Numbers out of range are logged and replaced, so a lookup never returns null.
 */
#include "DolbyClusterTables.h"

#include "FpConsole.h"

namespace {

// Short forms of the routes, as the layouts are written.
constexpr uint8_t L = OA_LEFT;
constexpr uint8_t R = OA_RIGHT;
constexpr uint8_t C = OA_CENTER;
constexpr uint8_t LFE = OA_LFE;
constexpr uint8_t Ls = OA_LEFT_SURROUND;
constexpr uint8_t Rs = OA_RIGHT_SURROUND;
constexpr uint8_t BsL = OA_BACK_SURROUND_LEFT;
constexpr uint8_t BsR = OA_BACK_SURROUND_RIGHT;
constexpr uint8_t S = OA_MONO_SURROUND;
// Each meter of a "No Audio" cluster has this route; keep the two in step when a cluster's span
// changes.
constexpr uint8_t N = OA_NONE;

// The downmix pair every layout ends with.
#define DOWNMIX(mute) {9, 2, mute, "Downmix"}

// Dolby Digital / Dolby Digital Plus, by acmod.
const uint8_t oa_D_1p1[kDolbyMeters] = {C, C, N, N, N, N, N, N, C, C};
// Both mono meters are routed to Center, and so is the downmix pair; the other layouts end in L,
// R.
const DolbyClusterDef_t ca_D_1p1[] = {{1, 1, 1, "Mono 1"}, {2, 1, 1, "Mono 2"}, {3, 6, 1, "No Audio"}, DOWNMIX(0)};
const uint8_t oa_D_1_0[kDolbyMeters] = {N, N, C, N, N, N, N, N, L, R};
// The mute flags differ from the other layouts: here Mono on meter 3 has 0 and Downmix has 1,
// while elsewhere Downmix has 0 and the clusters before it have 1.
const DolbyClusterDef_t ca_D_1_0[] = {{1, 2, 1, "No Audio"}, {3, 1, 0, "Mono"}, {4, 5, 1, "No Audio"}, DOWNMIX(1)};
const uint8_t oa_D_2_0[kDolbyMeters] = {L, R, N, N, N, N, N, N, L, R};
const DolbyClusterDef_t ca_D_2_0[] = {{1, 2, 1, "Stereo"}, {3, 6, 1, "No Audio"}, DOWNMIX(0)};
const uint8_t oa_D_3_0[kDolbyMeters] = {L, R, C, LFE, N, N, N, N, L, R};
// The first cluster takes in the LFE on meter 4 as well as the three front speakers, so {1, 4}
// covers meters 1 to 4 and {5, 4} the idle meters 5 to 8.
const DolbyClusterDef_t ca_D_3_0[] = {{1, 4, 1, "3/0"}, {5, 4, 1, "No Audio"}, DOWNMIX(0)};
const uint8_t oa_D_2_1[kDolbyMeters] = {L, R, N, LFE, L, R, N, N, L, R};
const DolbyClusterDef_t ca_D_2_1[] = {{1, 6, 1, "2/1"}, {7, 2, 1, "No Audio"}, DOWNMIX(0)};
const uint8_t oa_D_3_1[kDolbyMeters] = {L, R, N, LFE, L, R, N, N, L, R};
const DolbyClusterDef_t ca_D_3_1[] = {{1, 6, 1, "3/1"}, {7, 2, 1, "No Audio"}, DOWNMIX(0)};
const uint8_t oa_D_2_2[kDolbyMeters] = {L, R, N, LFE, L, R, N, N, L, R};
const DolbyClusterDef_t ca_D_2_2[] = {{1, 6, 1, "2/2"}, {7, 2, 1, "No Audio"}, DOWNMIX(0)};
const uint8_t oa_D_3_2[kDolbyMeters] = {L, R, C, LFE, Ls, Rs, N, N, L, R};
const DolbyClusterDef_t ca_D_3_2[] = {{1, 6, 1, "5.1"}, {7, 2, 1, "No Audio"}, DOWNMIX(0)};

// Dolby E, by program configuration.
const uint8_t oa_E_5_dot_1_plus_2[kDolbyMeters] = {L, R, C, LFE, Ls, Rs, L, R, L, R};
const DolbyClusterDef_t ca_E_5_dot_1_plus_2[] = {{1, 6, 1, "P1 5.1"}, {7, 2, 1, "P2 Stereo"}, DOWNMIX(0)};
const uint8_t oa_E_5_dot_1_plus_1_plus_1[kDolbyMeters] = {L, R, C, LFE, Ls, Rs, C, C, L, R};
const DolbyClusterDef_t ca_E_5_dot_1_plus_1_plus_1[] = {
    {1, 6, 1, "P1 5.1"}, {7, 1, 1, "P2 Mono"}, {8, 1, 1, "P3 Mono"}, DOWNMIX(0)};
// The second program's routes run C, S, L, R on meters 5 to 8, so its left and right are on meters
// 7 and 8.
const uint8_t oa_E_4_4[kDolbyMeters] = {L, R, C, S, C, S, L, R, L, R};
const DolbyClusterDef_t ca_E_4_4[] = {{1, 4, 1, "P1 Quad"}, {5, 4, 1, "P2 Quad"}, DOWNMIX(0)};
const uint8_t oa_E_4_2_2[kDolbyMeters] = {L, R, C, S, L, R, L, R, L, R};
// Clusters stand in meter order, not program order. P3 on meters 5 and 6 comes before P2 on 7 and
// 8, so P3 gets cluster id 2 and P2 gets id 3.
const DolbyClusterDef_t ca_E_4_2_2[] = {
    {1, 4, 1, "P1 Quad"}, {5, 2, 1, "P3 Stereo"}, {7, 2, 1, "P2 Stereo"}, DOWNMIX(0)};
const uint8_t oa_E_4_2_1_1[kDolbyMeters] = {L, R, C, S, C, C, L, R, L, R};
const DolbyClusterDef_t ca_E_4_2_1_1[] = {
    {1, 4, 1, "P1 Quad"}, {5, 1, 1, "P3 Mono"}, {6, 1, 1, "P4 Mono"}, {7, 2, 1, "P2 Stereo"}, DOWNMIX(0)};
const uint8_t oa_E_4_1_1_1_1[kDolbyMeters] = {L, R, C, S, C, C, C, C, L, R};
// Cluster ids 1 to 6 go to P1, P4, P5, P2, P3 and Downmix, so an id must not be read as a program
// number.
const DolbyClusterDef_t ca_E_4_1_1_1_1[] = {{1, 4, 1, "P1 Quad"}, {5, 1, 1, "P4 Mono"}, {6, 1, 1, "P5 Mono"},
                                            {7, 1, 1, "P2 Mono"}, {8, 1, 1, "P3 Mono"}, DOWNMIX(0)};
const uint8_t oa_E_2_2_2_2[kDolbyMeters] = {L, R, L, R, L, R, L, R, L, R};
const DolbyClusterDef_t ca_E_2_2_2_2[] = {
    {1, 2, 1, "P1 Stereo"}, {3, 2, 1, "P3 Stereo"}, {5, 2, 1, "P4 Stereo"}, {7, 2, 1, "P2 Stereo"}, DOWNMIX(0)};
const uint8_t oa_E_2_2_2_1_1[kDolbyMeters] = {L, R, L, R, C, C, L, R, L, R};
const DolbyClusterDef_t ca_E_2_2_2_1_1[] = {{1, 2, 1, "P1 Stereo"}, {3, 2, 1, "P3 Stereo"}, {5, 1, 1, "P4 Mono"},
                                            {6, 1, 1, "P5 Mono"},   {7, 2, 1, "P2 Stereo"}, DOWNMIX(0)};
const uint8_t oa_E_2_2_1_1_1_1[kDolbyMeters] = {L, R, C, C, C, C, L, R, L, R};
const DolbyClusterDef_t ca_E_2_2_1_1_1_1[] = {{1, 2, 1, "P1 Stereo"}, {3, 1, 1, "P3 Mono"}, {4, 1, 1, "P4 Mono"},
                                              {5, 1, 1, "P5 Mono"},   {6, 1, 1, "P6 Mono"}, {7, 2, 1, "P2 Stereo"},
                                              DOWNMIX(0)};
const uint8_t oa_E_2_1_1_1_1_1_1[kDolbyMeters] = {L, R, C, C, C, C, C, C, L, R};
// P2 and P3 take meters 7 and 8, while P4 to P7 take meters 3 to 6. With Downmix that makes eight
// clusters.
const DolbyClusterDef_t ca_E_2_1_1_1_1_1_1[] = {{1, 2, 1, "P1 Stereo"}, {3, 1, 1, "P4 Mono"}, {4, 1, 1, "P5 Mono"},
                                                {5, 1, 1, "P6 Mono"},   {6, 1, 1, "P7 Mono"}, {7, 1, 1, "P2 Mono"},
                                                {8, 1, 1, "P3 Mono"},   DOWNMIX(0)};
const uint8_t oa_E_8x1[kDolbyMeters] = {C, C, C, C, C, C, C, C, L, R};
// Program n is on meter n, so here cluster id and program number agree. Downmix gets id 9, the
// highest id in these tables.
const DolbyClusterDef_t ca_E_8x1[] = {{1, 1, 1, "P1 Mono"}, {2, 1, 1, "P2 Mono"}, {3, 1, 1, "P3 Mono"},
                                      {4, 1, 1, "P4 Mono"}, {5, 1, 1, "P5 Mono"}, {6, 1, 1, "P6 Mono"},
                                      {7, 1, 1, "P7 Mono"}, {8, 1, 1, "P8 Mono"}, DOWNMIX(0)};
const uint8_t oa_E_5_dot_1[kDolbyMeters] = {L, R, C, LFE, Ls, Rs, N, N, L, R};
const DolbyClusterDef_t ca_E_5_dot_1[] = {{1, 6, 1, "P1 5.1"}, {7, 2, 1, "No Audio"}, DOWNMIX(0)};
// Of the eight program meters the idle pair is 5 and 6, since P2 is on 7 and 8 as in the 4_2_2
// layout.
const uint8_t oa_E_4_2[kDolbyMeters] = {L, R, C, S, N, N, L, R, L, R};
const DolbyClusterDef_t ca_E_4_2[] = {{1, 4, 1, "P1 Quad"}, {5, 2, 1, "No Audio"}, {7, 2, 1, "P2 Stereo"}, DOWNMIX(0)};
const uint8_t oa_E_4_1_1[kDolbyMeters] = {L, R, C, S, N, N, C, C, L, R};
const DolbyClusterDef_t ca_E_4_1_1[] = {
    {1, 4, 1, "P1 Quad"}, {5, 2, 1, "No Audio"}, {7, 1, 1, "P2 Mono"}, {8, 1, 1, "P3 Mono"}, DOWNMIX(0)};
const uint8_t oa_E_2_2_2[kDolbyMeters] = {L, R, L, R, N, N, L, R, L, R};
const DolbyClusterDef_t ca_E_2_2_2[] = {
    {1, 2, 1, "P1 Stereo"}, {3, 2, 1, "P3 Stereo"}, {5, 2, 1, "No Audio"}, {7, 2, 1, "P2 Stereo"}, DOWNMIX(0)};
const uint8_t oa_E_2_2_1_1[kDolbyMeters] = {L, R, C, C, N, N, C, C, L, R};
const DolbyClusterDef_t ca_E_2_2_1_1[] = {{1, 2, 1, "P1 Stereo"}, {3, 1, 1, "P3 Mono"},   {4, 1, 1, "P4 Mono"},
                                          {5, 2, 1, "No Audio"},  {7, 2, 1, "P2 Stereo"}, DOWNMIX(0)};
const uint8_t oa_E_2_1_1_1_1[kDolbyMeters] = {L, R, C, S, N, N, C, C, L, R};
const DolbyClusterDef_t ca_E_2_1_1_1_1[] = {{1, 2, 1, "P1 Stereo"}, {3, 1, 1, "P4 Mono"}, {4, 1, 1, "P5 Mono"},
                                            {5, 2, 1, "No Audio"},  {7, 1, 1, "P2 Mono"}, {8, 1, 1, "P3 Mono"},
                                            DOWNMIX(0)};
const uint8_t oa_E_1_1_1_1_1_1[kDolbyMeters] = {C, C, C, C, C, C, N, N, L, R};
const DolbyClusterDef_t ca_E_1_1_1_1_1_1[] = {{1, 1, 1, "P1 Mono"}, {2, 1, 1, "P2 Mono"}, {3, 1, 1, "P3 Mono"},
                                              {4, 1, 1, "P4 Mono"}, {5, 1, 1, "P5 Mono"}, {6, 1, 1, "P6 Mono"},
                                              {7, 2, 1, "No Audio"}, DOWNMIX(0)};
const uint8_t oa_E_4[kDolbyMeters] = {L, R, C, S, N, N, N, N, L, R};
const DolbyClusterDef_t ca_E_4[] = {{1, 4, 1, "P1 Quad"}, {5, 4, 1, "No Audio"}, DOWNMIX(0)};
const uint8_t oa_E_2_2[kDolbyMeters] = {L, R, N, N, N, N, L, R, L, R};
// One cluster spans the four idle meters 3 to 6, so they share a single cluster id between the two
// programs.
const DolbyClusterDef_t ca_E_2_2[] = {{1, 2, 1, "P1 Stereo"}, {3, 4, 1, "No Audio"}, {7, 2, 1, "P2 Stereo"}, DOWNMIX(0)};
const uint8_t oa_E_2_1_1[kDolbyMeters] = {L, R, N, N, N, N, C, C, L, R};
const DolbyClusterDef_t ca_E_2_1_1[] = {
    {1, 2, 1, "P1 Stereo"}, {3, 4, 1, "No Audio"}, {7, 1, 1, "P2 Mono"}, {8, 1, 1, "P3 Mono"}, DOWNMIX(0)};
const uint8_t oa_E_1_1_1_1[kDolbyMeters] = {C, C, C, C, N, N, N, N, L, R};
const DolbyClusterDef_t ca_E_1_1_1_1[] = {{1, 1, 1, "P1 Mono"}, {2, 1, 1, "P2 Mono"}, {3, 1, 1, "P3 Mono"},
                                          {4, 1, 1, "P4 Mono"}, {5, 4, 1, "No Audio"}, DOWNMIX(0)};
const uint8_t oa_E_7_dot_1[kDolbyMeters] = {L, R, C, LFE, Ls, Rs, BsL, BsR, L, R};
const DolbyClusterDef_t ca_E_7_dot_1[] = {{1, 8, 1, "P1 7.1 Sur"}, DOWNMIX(0)};
// Differs from oa_E_7_dot_1 only on meters 7 and 8, which are routed to Center instead of the back
// surround pair.
const uint8_t oa_E_7_dot_1_Screen[kDolbyMeters] = {L, R, C, LFE, Ls, Rs, C, C, L, R};
const DolbyClusterDef_t ca_E_7_dot_1_Screen[] = {{1, 8, 1, "P1 7.1 Scrn"}, DOWNMIX(0)};

// PCM and anything the decoder does not decode.
const uint8_t oa_Pcm[kDolbyMeters] = {L, R, N, N, N, N, N, N, L, R};
const DolbyClusterDef_t ca_Pcm[] = {{1, 2, 1, "PCM"}, {3, 6, 1, "No Audio"}, DOWNMIX(0)};

#undef DOWNMIX

// Taking the cluster array by reference lets the compiler work out Count, so clusterCount follows
// the table: ca_D_1p1 has four entries and gives 4. The routes pointer carries no length and must
// point to kDolbyMeters values. Only pointers are stored, so both arrays must live as long as the
// result.
template <size_t Count>
constexpr DolbyModeConfig_t Mode(const uint8_t* routes, const DolbyClusterDef_t (&clusters)[Count])
{
    return DolbyModeConfig_t{routes, uint32_t(Count), clusters};
}

} // namespace

// The order must follow OutputAssign_e, because the route value is the index: OA_LFE is 3 and
// gives "LowFrequencyEffects". That text needs 20 of the 24 bytes with its NUL.
const char JsonOutputAssignStrings[kOutputAssignCount][24] = {
    "Left",          "Right",        "Center",           "LowFrequencyEffects", "LeftSurround",
    "RightSurround", "BackSurroundLeft", "BackSurroundRight", "MonoSurround",     "None",
};

// In index order these are 1+1, 1/0, 2/0, 3/0, 2/1, 3/1, 2/2 and 3/2. Dropping an entry would
// still compile, but would shift the later ones and leave a null layout at the end.
const DolbyModeConfig_t DolbyDModes[kDolbyDModes] = {
    Mode(oa_D_1p1, ca_D_1p1), Mode(oa_D_1_0, ca_D_1_0), Mode(oa_D_2_0, ca_D_2_0), Mode(oa_D_3_0, ca_D_3_0),
    Mode(oa_D_2_1, ca_D_2_1), Mode(oa_D_3_1, ca_D_3_1), Mode(oa_D_2_2, ca_D_2_2), Mode(oa_D_3_2, ca_D_3_2),
};

// Entries 0 to 10 fill all eight program meters, 11 to 17 use six, 18 to 21 use four, and 22 and
// 23 are the two 7.1 forms. Configuration 3, for example, gives 4_2_2 and configuration 11 a lone
// 5.1 program.
const DolbyModeConfig_t DolbyEModes[kDolbyEModes] = {
    Mode(oa_E_5_dot_1_plus_2, ca_E_5_dot_1_plus_2),
    Mode(oa_E_5_dot_1_plus_1_plus_1, ca_E_5_dot_1_plus_1_plus_1),
    Mode(oa_E_4_4, ca_E_4_4),
    Mode(oa_E_4_2_2, ca_E_4_2_2),
    Mode(oa_E_4_2_1_1, ca_E_4_2_1_1),
    Mode(oa_E_4_1_1_1_1, ca_E_4_1_1_1_1),
    Mode(oa_E_2_2_2_2, ca_E_2_2_2_2),
    Mode(oa_E_2_2_2_1_1, ca_E_2_2_2_1_1),
    Mode(oa_E_2_2_1_1_1_1, ca_E_2_2_1_1_1_1),
    Mode(oa_E_2_1_1_1_1_1_1, ca_E_2_1_1_1_1_1_1),
    Mode(oa_E_8x1, ca_E_8x1),
    Mode(oa_E_5_dot_1, ca_E_5_dot_1),
    Mode(oa_E_4_2, ca_E_4_2),
    Mode(oa_E_4_1_1, ca_E_4_1_1),
    Mode(oa_E_2_2_2, ca_E_2_2_2),
    Mode(oa_E_2_2_1_1, ca_E_2_2_1_1),
    Mode(oa_E_2_1_1_1_1, ca_E_2_1_1_1_1),
    Mode(oa_E_1_1_1_1_1_1, ca_E_1_1_1_1_1_1),
    Mode(oa_E_4, ca_E_4),
    Mode(oa_E_2_2, ca_E_2_2),
    Mode(oa_E_2_1_1, ca_E_2_1_1),
    Mode(oa_E_1_1_1_1, ca_E_1_1_1_1),
    Mode(oa_E_7_dot_1, ca_E_7_dot_1),
    Mode(oa_E_7_dot_1_Screen, ca_E_7_dot_1_Screen),
};

const DolbyModeConfig_t PcmMode = Mode(oa_Pcm, ca_Pcm);

const DolbyModeConfig_t* GetDolbyDModeFromAcmod(acmodT acmod)
{
    // The type is signed, so both ends need the test: -1 and 8 are each logged and then shown as
    // 3/2.
    if (acmod < 0 || acmod >= kDolbyDModes) {
        FpZevError("Acmod out of range: %d\n", int(acmod));
        acmod = 7;
    }
    return &DolbyDModes[acmod];
}

const DolbyModeConfig_t* GetDolbyEModeFromProgramConfig(progConfigT config, unsigned char /*program*/)
{
    if (config < 0 || config >= kDolbyEModes) {
        FpZevError("Program config out of range: %d\n", int(config));
        config = 0;
    }
    return &DolbyEModes[config];
}

const DolbyModeConfig_t* GetPcmConfig()
{
    return &PcmMode;
}

const char* GetDzOutputAssignStringFromEnum(OutputAssign_e route)
{
    // The enum is stored in a uint8_t and cannot be negative, so the upper bound is enough. A
    // value of 10 reads as Center, not as None.
    if (int(route) >= kOutputAssignCount) {
        FpZevError("Output assignment out of range: %d\n", int(route));
        return JsonOutputAssignStrings[OA_CENTER];
    }
    return JsonOutputAssignStrings[route];
}

// This file's shorthands end here: sources are compiled in batches.
#undef DOWNMIX
