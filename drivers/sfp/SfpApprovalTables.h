#pragma once
// The read-only tables each cage checks its module against: approved
// modules (hardware), approved logic functions of software-defined modules
// and approved personalities, and the manager's cage table.
//
// The partNumber columns (our own part numbers of the approved modules) are
// placeholders: "INVENTED-..." texts, to be replaced by the real ones.

#include "SfpCageInfo.h"

constexpr int kSfpApprovalsMainRows = 13;
constexpr int kSfpApprovalsMadiRows = 2;
constexpr int kSfpFpgaFunctionRows = 3;
constexpr int kSfpPersonalityRows = 4;

extern const SfpApprHw_s kSfpApprovalsMain[kSfpApprovalsMainRows]; // cages 1 to 3
extern const SfpApprHw_s kSfpApprovalsMadi[kSfpApprovalsMadiRows]; // cage 4
extern const SfpApprFpgaSw_s kSfpFpgaFunctions[kSfpFpgaFunctionRows];
extern const SfpApprPers_s kSfpPersonalityTable[kSfpPersonalityRows];
// Rows for cages 1 to 4 (index 0 to 3).
extern const SfpCageConfig kSfpCageTable[kSfpCages];

// Personality kinds (by element id).
inline bool SfpIs2110Personality(uint32_t id) { return id == 16 || id == 4; }
inline bool SfpIs2022Personality(uint32_t id) { return id == 9 || id == 2; }
