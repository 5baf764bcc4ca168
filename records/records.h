// The record definitions the library carries: one per program.
#pragma once

#include "engine/run/record_definition.h"

extern const RecordDefinition contract_definition;  // 71040, the contract record
extern const RecordDefinition person_definition;    // 71030, the person record
