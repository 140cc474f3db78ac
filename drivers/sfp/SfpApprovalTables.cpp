/*
 * Constant tables of the approved modules, logic functions and personalities, and one row per cage
 * that binds a choice of them together. A cage reaches a table through a pointer and a row count,
 * so the counts in the header must match the rows here: an extra row does not compile, and a
 * missing one leaves a zeroed row at the end. Cages 1 to 3 share the same tables; cage 4 has only
 * its own hardware table.
 */
#include "SfpApprovalTables.h"

// Flags: hwApproved, ignoreCd, swDefined, diagOk; vendorRev stays empty (the
// module's own revision is kept in the cage record).
const SfpApprHw_s kSfpApprovalsMain[kSfpApprovalsMainRows] = {
    {1, 1, 1, 1, "INVENTED-HW-00", "EMBRIONIX", "EB22LC2B-SN", "", "Software-Defined",
     "Software-defined, non-MSA, SDI host"},
    {1, 0, 0, 1, "INVENTED-HW-01", "EMBRIONIX", "EB30HD1R-LNR-AL", "", "SDI",
     "3G/HD/SD/ASI coax video, single Rx, long reach, non-MSA, HD-BNC, reclocked with active loopback"},
    {1, 0, 0, 1, "INVENTED-HW-02", "EMBRIONIX", "EB30HD1R-LN-AL", "", "SDI",
     "3G/HD/SD/ASI coax video, single Rx, long reach, non-MSA, HD-BNC, active loopback"},
    {1, 0, 0, 1, "INVENTED-HW-03", "EMBRIONIX", "EB30HDRT-LN", "", "SDI",
     "3G/HD/SD/ASI coax video, Tx/Rx, long reach, non-MSA, HD-BNC"},
    {1, 1, 0, 1, "INVENTED-HW-04", "GENNUM", "GO2917-CM", "", "SDI",
     "3G/HD/SD-SDI/ASI fiber transceiver, single-mode, LC connector"},
    {1, 1, 0, 1, "INVENTED-HW-05", "EMBRIONIX", "EB12LCRT-MN-P13D", "", "SDI",
     "12G/6G-SDI/3G-SDI/HD-SDI/SD-SDI video SFP, optical transceiver, single-mode, LC connector"},
    {1, 1, 0, 1, "INVENTED-HW-06", "EMBRIONIX", "EB12HDRT-MNR", "", "SDI",
     "12G-SDI emSFP+, Transceiver, Non-MSA, HD-BNC, Reclocked"},
    {1, 1, 0, 1, "INVENTED-HW-07", "ViiTA", "VPC-S1-4103K-R", "", "SDI",
     "12G/6G-SDI/3G-SDI/HD-SDI/SD-SDI video SFP, optical single receiver, single-mode, LC connector"},
    {1, 1, 0, 1, "INVENTED-HW-08", "ViiTA", "VP3-S1-4103K-R", "", "SDI",
     "3G-SDI/HD-SDI/SD-SDI video SFP, optical single receiver, single-mode, LC connector"},
    {1, 1, 1, 1, "INVENTED-HW-09", "EMBRIONIX", "EB22LCSD-SM", "", "Software-Defined",
     "Software-defined, MSA, SDI host"},
    {1, 1, 0, 0, "INVENTED-HW-10", "EMBRIONIX", "22LC1R-SN0202-02", "", "SMPTE-2022-6",
     "SMPTE-2022-6 de/encapsulator, 10GBASE-LR, single Rx, non-MSA, SDI host"},
    {1, 0, 0, 1, "INVENTED-HW-11", "EMBRIONIX", "EB35TD1R-SN", "", "HDMI Input",
     "HDMI2.0 emSFP+ Converter, Single Receiver, [Non-MSA], HDMI Type D"},
    {1, 1, 0, 1, "INVENTED-HW-12", "EMBRIONIX", "EB60LC1R-MN-P", "", "SDI",
     "3G-SDI/HD-SDI/SD-SDI video SFP, optical receiver, single-mode, LC connector"},
};

// Both rows have swDefined 0, in keeping with cage 4 having no function or personality table. A
// text column of 17 holds at most 16 characters; a longer literal does not compile.
const SfpApprHw_s kSfpApprovalsMadi[kSfpApprovalsMadiRows] = {
    {1, 0, 0, 1, "INVENTED-MADI-0", "FINISAR CORP.", "FTLF1323P1BTR", "", "MADI Optical",
     "MADI, MSA, Single-mode Fiber, 1310 nm, Tx/Rx, LC Connector"},
    {1, 0, 0, 0, "INVENTED-MADI-1", "AVAGO", "HFBR-57E0ALZ", "", "MADI Optical",
     "MADI, MSA, Multi-mode Fiber, 1300 nm, Tx/Rx, LC Connector"},
};

// The rows are not in functionId order (4, 2, 9), so an id has to be searched for and cannot serve
// as an index.
const SfpApprFpgaSw_s kSfpFpgaFunctions[kSfpFpgaFunctionRows] = {
    {4, 1, "INVENTED-FN-04", "SMPTE-2110", "SMPTE-2110 de-encapsulator, 10GBASE, single Rx, non-MSA, SDI host"},
    {2, 1, "INVENTED-FN-02", "SMPTE-2022-6", "SMPTE-2022-6 de-encapsulator, 10GBASE, single Rx, non-MSA, SDI host"},
    {9, 1, "INVENTED-FN-09", "SMPTE-2022-6/7",
     "SMPTE-2022-6/7 de-encapsulator, 10GBASE, single Rx, non-MSA, SDI host"},
};

// An id added here must also be added to SfpIs2110Personality or SfpIs2022Personality, or it
// belongs to neither kind: 16 and 4 count as 2110, 9 and 2 as 2022.
const SfpApprPers_s kSfpPersonalityTable[kSfpPersonalityRows] = {
    {2, 1, 0, 0, 0, "INVENTED-PS-02", "SMPTE-2022-6", "SMPTE-2022-6 decap, 1-channel"},
    {9, 1, 0, 0, 0, "INVENTED-PS-09", "SMPTE-2022-6/7", "SMPTE-2022-6/7 decap, 2-channel"},
    {16, 1, 0, 0, 0, "INVENTED-PS-16", "SMPTE-2110", "SMPTE-2110, 1-channel"},
    {4, 1, 0, 0, 0, "INVENTED-PS-04", "SMPTE-2110", "SMPTE-2110, 1-channel"},
};

// Row order is cage order: the manager pairs row i with kWiring[i]. The last number is the I2C
// bus, which goes with the crosspoint there: cages 1 and 4 use bus 1 and crosspoint 0, cages 2 and
// 3 bus 0 and crosspoint 1.
const SfpCageConfig kSfpCageTable[kSfpCages] = {
    {"Cage 1", kSfpApprovalsMainRows, kSfpApprovalsMain, kSfpFpgaFunctionRows, kSfpFpgaFunctions,
     kSfpPersonalityRows, kSfpPersonalityTable, 1},
    {"Cage 2", kSfpApprovalsMainRows, kSfpApprovalsMain, kSfpFpgaFunctionRows, kSfpFpgaFunctions,
     kSfpPersonalityRows, kSfpPersonalityTable, 0},
    {"Cage 3", kSfpApprovalsMainRows, kSfpApprovalsMain, kSfpFpgaFunctionRows, kSfpFpgaFunctions,
     kSfpPersonalityRows, kSfpPersonalityTable, 0},
    {"Cage 4", kSfpApprovalsMadiRows, kSfpApprovalsMadi, 0, nullptr, 0, nullptr, 1},
};
